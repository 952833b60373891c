#!/usr/bin/env python3
"""The archive's site in headless Chromium, driven from the keyboard and the mouse as a reader
would: a search typed into the form, a result followed to its post, a quote's post shown on
hover and on focus (and gone on Escape), a poster's posts across the archive, the labels in the
browser's language, and the same pages without script. The archive holds the fixture of
kelvra_archive_page_browser_test.sh. With --screenshots DIR, the results page and a quote's
pop-up are saved there as PNG.
  archive_page_browser_check.py ADDRESS WORK_DIR [--screenshots DIR]
"""
import json
import os
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium_driver import chromium, driver_error  # noqa: E402

address, work = sys.argv[1], sys.argv[2]
shots = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--screenshots" else None
faults = []


def check(condition, what):
    if not condition:
        faults.append(what)
        print(f"FAIL: {what}", file=sys.stderr)


def js(text):
    return json.dumps(text)


def tab_to(browser, selector, what, most=300):
    """Presses Tab until the focus is on an element that matches selector."""
    for _ in range(most):
        browser.tab()
        if browser.evaluate(f"document.activeElement.matches({js(selector)})"):
            return True
    check(False, f"Tab never reached {what}")
    return False


def centre_of(browser, selector):
    return browser.evaluate(f"""(() => {{ const r = document.querySelector({js(selector)})
        .getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; }})()""")


query = "検索語テスト"
browser = chromium(work)
try:
    browser.page("Network.enable")
    browser.page("Network.setExtraHTTPHeaders", {"headers": {"Accept-Language": "ja,en;q=0.5"}})

    # A search typed into the form and sent with Enter.
    browser.navigate(address)
    check(browser.evaluate("document.querySelector('button[type=submit]').textContent") == "検索",
          "the labels are not Japanese for a Japanese browser")
    tab_to(browser, "input[name=q]", "the search field")
    browser.type_text(query)
    browser.enter()
    browser.wait_for("location.pathname === '/search' && document.readyState === 'complete'",
                     "the results page")
    results = browser.evaluate("document.querySelectorAll('li.result').length")
    check(results == 3, f"{results} results for {query}, expected 3")
    marks = browser.evaluate("[...document.querySelectorAll('.snippet mark')].map(m => m.textContent)")
    check(marks == [query] * 3, f"the marks are {marks}")
    if shots:
        browser.screenshot(os.path.join(shots, "archive-results.png"))

    # The result in the thread of quotes, post 3, followed from the keyboard: its post is the
    # target of the thread page.
    link = "a.thread[href$='#p3']"
    tab_to(browser, link, "the result of post 3")
    outline = browser.evaluate("getComputedStyle(document.activeElement).outlineStyle")
    check(outline not in (None, "none"), f"a focused link shows no outline ({outline})")
    browser.enter()
    browser.wait_for("location.pathname.startsWith('/thread/') && document.readyState === 'complete'",
                     "the thread page")
    check(browser.evaluate("location.hash") == "#p3", "the thread page is not at #p3")
    check(browser.evaluate("(document.querySelector(':target') || {}).id") == "p3",
          "post 3 is not the page's target")
    thread_url = browser.evaluate("location.href")

    # A quote's post on hover: >>2 in post 3 shows post 2, which goes when the pointer does.
    quote = "#p3 .message a.quote[href='#p2']"
    x, y = centre_of(browser, quote)
    browser.move_mouse(x, y)
    browser.wait_for("document.querySelector('.popup') !== null", "a pop-up on hover")
    shown = browser.evaluate("document.querySelector('.popup .message').textContent")
    expected = browser.evaluate("document.querySelector('#p2 .message').textContent")
    check(shown == expected, f"the pop-up shows {shown!r}, not post 2's {expected!r}")
    if shots:
        browser.screenshot(os.path.join(shots, "archive-quote-popup.png"))
    browser.move_mouse(5, 5)
    browser.wait_for("document.querySelector('.popup') === null", "the pop-up gone with the pointer")

    # And on focus, from the keyboard; Escape closes it.
    browser.navigate(thread_url.split("#")[0])
    tab_to(browser, "a.quote", "a quote")
    target = browser.evaluate("document.activeElement.getAttribute('href')")
    browser.wait_for("document.querySelector('.popup') !== null", "a pop-up on focus")
    shown = browser.evaluate("document.querySelector('.popup .message').textContent")
    expected = browser.evaluate(f"document.querySelector({js(target + ' .message')}).textContent")
    check(shown == expected, f"the focused quote's pop-up shows {shown!r}, not {expected!r}")
    browser.escape()
    browser.wait_for("document.querySelector('.popup') === null", "the pop-up gone on Escape")

    # A poster's posts across the archive, from the line of the ID's posts under post 1.
    tab_to(browser, "#p1 .same-id a[href^='/search']", "the poster's posts across the archive")
    browser.enter()
    browser.wait_for("location.pathname === '/search' && document.readyState === 'complete'",
                     "the poster's posts")
    q = urllib.parse.parse_qs(urllib.parse.urlsplit(browser.evaluate("location.href")).query)
    check(q.get("q") == ["id:Poster77"], f"the poster's search is {q}")
    ids = browser.evaluate("[...document.querySelectorAll('li.result .id a')].map(a => a.textContent)")
    check(ids == ["Poster77"] * 3, f"the poster's posts have the IDs {ids}")
    threads = browser.evaluate(
        "new Set([...document.querySelectorAll('li.result a.thread')].map(a => a.pathname)).size")
    check(threads == 2, f"the poster's posts are in {threads} threads, expected 2")

    # English for an English browser.
    browser.page("Network.setExtraHTTPHeaders", {"headers": {"Accept-Language": "en-US,en;q=0.9"}})
    browser.navigate(address)
    check(browser.evaluate("document.querySelector('button[type=submit]').textContent") == "Search",
          "the labels are not English for an English browser")
    check(browser.evaluate("document.documentElement.lang") == "en", "lang is not en")

    # Without script: the form searches, results and quotes link, no pop-up.
    browser.page("Emulation.setScriptExecutionDisabled", {"value": True})
    browser.navigate(address + "search?q=" + urllib.parse.quote(query))
    check(browser.evaluate("document.querySelectorAll('li.result').length") == 3,
          "no results without script")
    browser.navigate(thread_url.split("#")[0])
    check(browser.evaluate(f"document.querySelector({js(quote)}) !== null"),
          "no quote link without script")
    x, y = centre_of(browser, quote)
    browser.move_mouse(x, y)
    check(browser.evaluate("document.querySelector('.popup') === null"), "a pop-up without script")
except driver_error as e:
    check(False, f"the browser: {e}")
finally:
    browser.close()

sys.exit(1 if faults else 0)
