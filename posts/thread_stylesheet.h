#pragma once
// How a thread reads on a page: kelvra html's documents and the archive's thread pages.

namespace kelvra {

// The document's stylesheet: each post's head (number, name, mail, date) on a line of its own
// above the message, name and date told apart by colour and weight; one column that narrows
// with the window; in print, black on white without link colours, no post split by a page.
// It holds no "<", ">" or "&", so nothing in it reads as markup.
inline constexpr char thread_stylesheet[] =
    "body{margin:0 auto;max-width:50em;padding:0 1em;font-family:sans-serif;line-height:1.5}\n"
    "h1{font-size:1.4em;margin:.8em 0}\n"
    ".post{margin:0 0 1.2em}\n"
    ".head{margin:0;font-size:.9em;color:#555}\n"
    ".number{font-weight:bold;color:#333}\n"
    ".name{font-weight:bold;color:#17722a}\n"
    ".mail{color:#1a4fb4}\n"
    ".mail:empty{display:none}\n"
    ".date{color:#777}\n"
    ".message,.title{margin:.2em 0 0 1.5em;overflow-wrap:anywhere}\n"
    "a{color:#1a4fb4}\n"
    "@media (max-width:30em){.message,.title{margin-left:.5em}}\n"
    "@media print{body{max-width:none;color:#000}.head,.number,.name,.mail,.date,a{color:#000}"
    "a{text-decoration:none}.post{break-inside:avoid}}\n";

}  // namespace kelvra
