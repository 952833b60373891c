/*
 * Applies registry scripts to an in-memory registry and compares the keys and values left there,
 * as sorted lines of text, with the expected ones. The helpers fix the replacements and the order:
 * the AppID script is registered before the class script and unregistered after it. Several tests
 * put foreign entries beside the component's, so that a removal that reaches too far shows. The
 * failure tests inject an error only once the registry is prepared, then check the reported error,
 * what remains and that no key is left open. The last two tests feed short scripts through the
 * parser's quoting rules and its refusals.
 */
#include "apply_registry_script.h"

#include <gtest/gtest.h>

#include <functional>

#include "component_registry_scripts.h"
#include "memory_registry.h"
#include "parse_registry_script.h"
#include "registry_contents.h"

namespace kelvra {
namespace {

using namespace std::string_view_literals;

using testing_support::appid_script;
using testing_support::class_script;
using testing_support::component_entries;
using testing_support::component_replacements;
using testing_support::expected_contents;
using testing_support::joined;
using testing_support::sorted;
using testing_support::with_ids;

script_result apply(memory_registry& reg, std::u16string_view script, script_mode mode) {
  return apply_registry_script(reg, script, component_replacements(), mode);
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves this helper only: the
// calling test records the failure but runs on.
void register_component(memory_registry& reg) {
  ASSERT_TRUE(apply(reg, appid_script, script_mode::registration).succeeded());
  ASSERT_TRUE(apply(reg, class_script, script_mode::registration).succeeded());
}

// Takes the scripts in the reverse order of register_component.
void unregister_component(memory_registry& reg) {
  ASSERT_TRUE(apply(reg, class_script, script_mode::unregistration).succeeded());
  ASSERT_TRUE(apply(reg, appid_script, script_mode::unregistration).succeeded());
}

// Widens unit by unit, which is right for ASCII only; a UTF-8 sequence would become several wrong
// characters.
std::u16string u16(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

// Another class and another AppID that were there before, beside ours.
void add_foreign_entries(memory_registry& reg) {
  // An empty value name means the key's default value, printed as @ in the expected lines. The
  // keys above the named one come into being with it, which is why foreign_entries lists them too.
  reg.add_value(u"CLSID\\{00000000-0000-0000-0000-000000000001}\\InprocServer32", u"",
                u"other.dll");
  reg.add_value(u"AppID\\{00000000-0000-0000-0000-000000000002}", u"", u"Other");
}

std::vector<std::string> foreign_entries() {
  return expected_contents({
      "AppID",
      "AppID\\{00000000-0000-0000-0000-000000000002}",
      "AppID\\{00000000-0000-0000-0000-000000000002} : @ = Other",
      "CLSID",
      "CLSID\\{00000000-0000-0000-0000-000000000001}",
      "CLSID\\{00000000-0000-0000-0000-000000000001}\\InprocServer32",
      "CLSID\\{00000000-0000-0000-0000-000000000001}\\InprocServer32 : @ = other.dll",
  });
}

TEST(apply_registry_script, both_scripts_write_exactly_their_entries) {
  memory_registry reg;
  register_component(reg);
  EXPECT_EQ(sorted(reg.contents()), component_entries());
  // Contents alone would not show a leaked handle, so the count of open keys is checked
  // separately.
  EXPECT_EQ(reg.open_key_count(), 0u);
}

TEST(apply_registry_script, registering_twice_leaves_what_registering_once_leaves) {
  memory_registry reg;
  add_foreign_entries(reg);
  register_component(reg);
  const std::vector<std::string> once = sorted(reg.contents());
  register_component(reg);
  EXPECT_EQ(sorted(reg.contents()), once);
  // AppID and CLSID are in both lists, because the scripts write beneath the same two parents that
  // the foreign entries use.
  EXPECT_EQ(once, joined(component_entries(), foreign_entries()));
}

TEST(apply_registry_script, ForceRemove_clears_what_others_added_beneath_its_key) {
  memory_registry reg;
  add_foreign_entries(reg);
  register_component(reg);
  // Beneath the ForceRemove keys: removed. Beneath the ProgID key and beside the CLSID key: kept.
  reg.add_value(u16(with_ids("CLSID\\<CLSID>\\Implemented Categories\\{X}")), u"", u"x");
  // A value directly on the ForceRemove key goes as well: the key is deleted and made anew, not
  // just emptied of subkeys.
  reg.add_value(u16(with_ids("CLSID\\<CLSID>")), u"Foreign", u"x");
  reg.add_key(u16(with_ids("CLSID\\<CLSID>\\Programmable\\Foreign")));
  // This key has no ForceRemove in the script, so registering again opens it and writes its values
  // over the old ones without clearing it.
  reg.add_value(u"GoogleDesktopComponentKelvra.IndexKelvra\\Foreign", u"", u"kept");
  ASSERT_TRUE(apply(reg, class_script, script_mode::registration).succeeded());
  EXPECT_EQ(
      sorted(reg.contents()),
      joined(joined(component_entries(), foreign_entries()),
             expected_contents({"GoogleDesktopComponentKelvra.IndexKelvra\\Foreign",
                                "GoogleDesktopComponentKelvra.IndexKelvra\\Foreign : @ = kept"})));
}

// Unregistration removes the values named with val, works through the subkeys, and then deletes a
// key only if no subkey is left in it. Values never keep a key alive, and a key that stays keeps
// its default value.
TEST(apply_registry_script, unregistering_removes_only_keys_without_foreign_subkeys) {
  struct unregister_case {
    const char* name;
    // Runs between registration and unregistration to put the registry into the state the case is
    // about.
    std::function<void(memory_registry&)> after_registration;
    std::vector<std::string> remaining;  // besides the foreign entries
  };
  const unregister_case cases[] = {
      {"clean: AppID and CLSID stay", [](memory_registry&) {}, {}},
      {"values the script does not name keep no key",
       [](memory_registry& reg) {
         reg.add_value(u16(with_ids("CLSID\\<CLSID>")), u"Foreign", u"x");
         reg.add_value(u"GoogleDesktopComponentKelvra.IndexKelvra.1", u"Foreign", u"x");
       },
       {}},
      {"a foreign subkey keeps the ProgID key with its default value",
       [](memory_registry& reg) {
         reg.add_key(u"GoogleDesktopComponentKelvra.IndexKelvra\\Foreign");
       },
       expected_contents({"GoogleDesktopComponentKelvra.IndexKelvra",
                          "GoogleDesktopComponentKelvra.IndexKelvra : @ = IndexKelvra Class",
                          "GoogleDesktopComponentKelvra.IndexKelvra\\Foreign"})},
      {"a foreign subkey deep down keeps the keys above it",
       [](memory_registry& reg) {
         // Foreign keeps InprocServer32, and that in turn keeps the CLSID key. Both retain their
         // default values, but ThreadingModel and AppID, which the script names with val, are gone
         // from the expected lines, as are the sibling subkeys.
         reg.add_key(u16(with_ids("CLSID\\<CLSID>\\InprocServer32\\Foreign")));
       },
       expected_contents(
           {"CLSID\\<CLSID>", "CLSID\\<CLSID> : @ = IndexKelvra Class",
            "CLSID\\<CLSID>\\InprocServer32",
            "CLSID\\<CLSID>\\InprocServer32 : @ = C:\\Program Files\\O'Neil\\GoogleDesktopComponentKelvra.dll",
            "CLSID\\<CLSID>\\InprocServer32\\Foreign"})},
      {"a named value already gone is no error",
       [](memory_registry& reg) {
         reg.remove_value(u16(with_ids("CLSID\\<CLSID>\\InprocServer32")), u"ThreadingModel");
         reg.remove_value(u16(with_ids("CLSID\\<CLSID>")), u"AppID");
       },
       {}},
      {"keys already gone are skipped with everything beneath them",
       [](memory_registry& reg) {
         // The script still names subkeys and values beneath these two keys; the missing parent
         // must end the descent without an error.
         reg.remove_key(u16(with_ids("CLSID\\<CLSID>")));
         reg.remove_key(u"GoogleDesktopComponentKelvra.IndexKelvra");
       },
       {}},
  };
  for (const unregister_case& c : cases) {
    SCOPED_TRACE(c.name);
    memory_registry reg;
    add_foreign_entries(reg);
    register_component(reg);
    c.after_registration(reg);
    unregister_component(reg);
    EXPECT_EQ(sorted(reg.contents()), joined(foreign_entries(), c.remaining));
    EXPECT_EQ(reg.open_key_count(), 0u);
  }
}

// Unregistration follows the order of the script and does not roll back, so the failure point
// divides the entries: what the script names earlier is gone, what it names later is still there.
TEST(apply_registry_script, unregistering_ends_at_the_first_key_or_value_that_cannot_be_removed) {
  struct failure_case {
    registry_operation operation;
    const char* path;
    std::vector<std::string> still_there;  // entries after the failure point stay
    std::vector<std::string> gone;         // entries before it are removed
  };
  // The rows trace that order. When deleting InprocServer32 fails, Programmable before it and its
  // own ThreadingModel are already gone, while the AppID value and TypeLib after it remain. When
  // counting the subkeys of the .1 key fails, its CLSID subkey has been removed but the key itself
  // has not, and the next ProgID key is untouched.
  const failure_case cases[] = {
      {registry_operation::open_key, "CLSID\\<CLSID>",
       expected_contents({"CLSID\\<CLSID>\\TypeLib", "CLSID\\<CLSID>\\ProgID"}),
       expected_contents({"GoogleDesktopComponentKelvra.IndexKelvra\\CurVer"})},
      {registry_operation::delete_key, "CLSID\\<CLSID>\\InprocServer32",
       expected_contents({"CLSID\\<CLSID>\\InprocServer32", "CLSID\\<CLSID>\\TypeLib",
                          "CLSID\\<CLSID> : AppID = <APPID>"}),
       expected_contents({"CLSID\\<CLSID>\\Programmable",
                          "CLSID\\<CLSID>\\InprocServer32 : ThreadingModel = Both"})},
      {registry_operation::delete_value, "CLSID\\<CLSID>\\InprocServer32",
       expected_contents(
           {"CLSID\\<CLSID>\\InprocServer32 : ThreadingModel = Both", "CLSID\\<CLSID>\\TypeLib"}),
       expected_contents({"CLSID\\<CLSID>\\Programmable"})},
      {registry_operation::count_subkeys, "GoogleDesktopComponentKelvra.IndexKelvra.1",
       expected_contents({"GoogleDesktopComponentKelvra.IndexKelvra.1",
                          "GoogleDesktopComponentKelvra.IndexKelvra\\CurVer"}),
       expected_contents({"GoogleDesktopComponentKelvra.IndexKelvra.1\\CLSID"})},
  };
  constexpr registry_error injected = win32_error::access_denied;
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.path);
    memory_registry reg;
    register_component(reg);
    // Armed after registration, so that the error meets the unregistration and not the setup.
    reg.fail_on(c.operation, u16(with_ids(c.path)), injected);
    const script_result result = apply(reg, class_script, script_mode::unregistration);
    EXPECT_EQ(result.fault, script_fault::registry);
    EXPECT_EQ(result.error, injected);
    // A Win32 error becomes an HRESULT with 0x8007 in the upper half and the code in the lower:
    // access denied is 5, hence 0x80070005.
    EXPECT_EQ(result.hresult(), static_cast<std::int32_t>(0x80070005u));
    // Must stay sorted, because binary_search below gives meaningless answers on an unsorted
    // range.
    const std::vector<std::string> contents = sorted(reg.contents());
    for (const std::string& line : c.still_there) {
      EXPECT_TRUE(std::binary_search(contents.begin(), contents.end(), line)) << line;
    }
    for (const std::string& line : c.gone) {
      EXPECT_FALSE(std::binary_search(contents.begin(), contents.end(), line)) << line;
    }
    EXPECT_EQ(reg.open_key_count(), 0u);
  }
}

// Every step of a registration, made to fail in turn, leaves the registry as the script's
// unregistration would: what was there before and is not named stays, whatever it names goes.
TEST(apply_registry_script, failed_registration_rolls_its_block_back_at_every_step) {
  struct start_case {
    const char* name;
    bool registered_before;
  };
  for (const start_case start :
       {start_case{"foreign entries only", false},
        start_case{"registered before: the earlier entries go too", true}}) {
    for (const std::u16string_view script : {appid_script, class_script}) {
      SCOPED_TRACE(start.name);
      SCOPED_TRACE(script == appid_script ? "AppID script" : "class script");
      // Each attempt gets a registry of its own, so nothing left by one failed step can influence
      // the next.
      auto prepared = [&] {
        auto reg = std::make_unique<memory_registry>();
        add_foreign_entries(*reg);
        if (start.registered_before) register_component(*reg);
        return reg;
      };
      // The other script's entries, which a failure of this one leaves alone.
      std::vector<std::string> expected = foreign_entries();
      // With the component registered before, rollback takes away the earlier entries of this
      // script as well. The expected state is therefore made by unregistering this script from a
      // fully registered registry, which leaves the other script's entries in place.
      if (start.registered_before) {
        memory_registry other;
        add_foreign_entries(other);
        register_component(other);
        ASSERT_TRUE(apply(other, script, script_mode::unregistration).succeeded());
        expected = sorted(other.contents());
      }

      // A first run without failures counts the operations of one registration. The setup performs
      // operations too, so the count before the run is subtracted.
      std::size_t steps = 0;
      {
        auto reg = prepared();
        const std::size_t before = reg->operation_count();
        ASSERT_TRUE(apply(*reg, script, script_mode::registration).succeeded());
        steps = reg->operation_count() - before;
      }
      // Without this check a counter stuck at zero would skip the loop below and let the test pass
      // without trying a single failure.
      ASSERT_GE(steps, 5u);
      // Steps count from 1 and up to the last operation, so a failure at the very end must undo
      // everything written before it.
      for (std::size_t step = 1; step <= steps; ++step) {
        SCOPED_TRACE(step);
        auto reg = prepared();
        constexpr registry_error injected = 1450;  // ERROR_NO_SYSTEM_RESOURCES
        reg->fail_operation(step, injected);
        const script_result result = apply(*reg, script, script_mode::registration);
        EXPECT_EQ(result.fault, script_fault::registry);
        // The caller gets the error that broke the registration, not the outcome of the rollback
        // that follows it.
        EXPECT_EQ(result.error, injected);
        EXPECT_EQ(sorted(reg->contents()), expected);
        EXPECT_EQ(reg->open_key_count(), 0u);
      }
    }
  }
}

TEST(apply_registry_script, value_texts_are_written_as_the_script_quotes_them) {
  struct value_case {
    std::u16string_view script;
    std::vector<std::string> contents;
  };
  // Within quotes '' stands for one quote and %% for one percent sign. Replacements go in before
  // the quotes are read: the module path is supplied as O''Neil and arrives in the value as
  // O'Neil. Their names match in any case, as %module% finds the one added as Module. The control
  // character in the two-line value is printed as an escape by the contents listing. The final NUL
  // counts as part of the text thanks to sv, and is accepted there.
  const value_case cases[] = {
      {u"HKCR { K = s 'it''s' }"sv, {"K", "K : @ = it's"}},
      {u"HKCR { K = s '''' }"sv, {"K", "K : @ = '"}},
      {u"HKCR { K = s '' }"sv, {"K", "K : @ = "}},
      {u"HKCR { K = s 'a = { b }' }"sv, {"K", "K : @ = a = { b }"}},
      {u"HKCR { K = s {0-1} }"sv, {"K", "K : @ = {0-1}"}},
      {u"HKCR { K = s bare }"sv, {"K", "K : @ = bare"}},
      {u"HKCR { K = s 'two\nlines' }"sv, {"K", "K : @ = two\\u000Alines"}},
      {u"HKCR { K = s '100%%' }"sv, {"K", "K : @ = 100%"}},
      {u"HKCR { K = s '%MODULE%' }"sv,
       {"K", "K : @ = C:\\Program Files\\O'Neil\\GoogleDesktopComponentKelvra.dll"}},
      {u"HKCR { K = s '%module%/%AppId%' }"sv,
       {"K",
        with_ids("K : @ = C:\\Program Files\\O'Neil\\GoogleDesktopComponentKelvra.dll/<APPID>")}},
      {u"HKCR { K { val 'two words' = s 'x' val '' = s 'default' } }"sv,
       {"K", "K : @ = default", "K : two words = x"}},
      // Keywords and the root in any case; a quoted keyword is a plain name.
      {u"hkcr { noremove A { VAL v = S 'x' 'NoRemove' } }"sv, {"A", "A : v = x", "A\\NoRemove"}},
      {u"HKEY_CLASSES_ROOT { K } HKCR { L }"sv, {"K", "L"}},
      {u"HKCR { K=s'x' { L } }"sv, {"K", "K : @ = x", "K\\L"}},
      // A bare {braced} word is a name (a GUID), not a block.
      {u"HKCR { K {L} }"sv, {"K", "{L}"}},
      {u""sv, {}},
      {u"HKCR { K }\0"sv, {"K"}},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(std::string(c.script.begin(), c.script.end()));
    memory_registry reg;
    const script_result result = apply(reg, c.script, script_mode::registration);
    EXPECT_TRUE(result.succeeded()) << static_cast<int>(result.fault) << " line " << result.line;
    // Sorted on both sides, since the rows list their lines in the order that reads best.
    EXPECT_EQ(sorted(reg.contents()), sorted(c.contents));
  }
}

// The whole text is checked before the registry is touched, so a fault at the very end still
// leaves no trace of the correct part in front of it.
TEST(apply_registry_script, malformed_scripts_are_refused_before_anything_is_written) {
  struct malformed_case {
    std::u16string_view script;
    script_fault fault;
    std::size_t line;
  };
  // Counting from 0 up to and including the limit nests one key more than allowed. The braces
  // balance, so depth is the only fault. The string is a named local because the table below holds
  // only a view of it.
  const std::u16string too_deep = [] {
    std::u16string text = u"HKCR {";
    for (std::size_t i = 0; i <= max_script_key_depth; ++i) text += u" K {";
    for (std::size_t i = 0; i <= max_script_key_depth; ++i) text += u" }";
    return text + u" }";
  }();
  // The line is where the fault lies, counted from 1: an unclosed quote is reported at the line
  // that opens it, 3 in the third row, not where the text ends. In '50% and %MODULE%' the first
  // percent sign opens a name that runs to the next one, so the unknown name is " and ". A brace
  // must stand apart from its neighbours, which makes A{ a stray brace rather than a key with a
  // block.
  const malformed_case cases[] = {
      {u"HKCR { A = s 'x' "sv, script_fault::unexpected_end, 1},
      {u"HKCR { A = s 'x }"sv, script_fault::unclosed_quote, 1},
      {u"HKCR\n{\n  A = s 'x\n}\n"sv, script_fault::unclosed_quote, 3},
      {u"HKCR { A = s '\0' }"sv, script_fault::nul_in_quoted_text, 1},
      {u"HKLM { A }"sv, script_fault::unknown_root, 1},
      {u"HKCR A"sv, script_fault::unexpected_token, 1},
      {u"'HKCR' { A }"sv, script_fault::unexpected_token, 1},
      {u"HKCR { A } }"sv, script_fault::unexpected_token, 1},
      {u"HKCR = s 'x' { A }"sv, script_fault::unexpected_token, 1},
      {u"HKCR { A = d '1' }"sv, script_fault::unsupported_type, 1},
      {u"HKCR { A = 'x' }"sv, script_fault::unexpected_token, 1},
      {u"HKCR { A = s }"sv, script_fault::unexpected_token, 1},
      {u"HKCR { A = s { }"sv, script_fault::unexpected_token, 1},
      {u"HKCR { A ="sv, script_fault::unexpected_end, 1},
      {u"HKCR { val = s 'x' }"sv, script_fault::unexpected_token, 1},
      {u"HKCR { A { val v s 'x' } }"sv, script_fault::unexpected_token, 1},
      {u"HKCR { '' }"sv, script_fault::bad_key_name, 1},
      {u"HKCR { 'A\\B' = s 'x' }"sv, script_fault::bad_key_name, 1},
      {u"HKCR {\n A{ B }\n}"sv, script_fault::stray_brace, 2},
      {u"HKCR { A {B}} }"sv, script_fault::stray_brace, 1},
      {u"HKCR{ A }"sv, script_fault::stray_brace, 1},
      {u"HKCR { Delete A }"sv, script_fault::unexpected_token, 1},
      {u"HKCR { NoRemove }"sv, script_fault::unexpected_token, 1},
      {u"HKCR { NoRemove ForceRemove A }"sv, script_fault::unexpected_token, 1},
      {u"HKCR { A } HKCR {\n B = }"sv, script_fault::unexpected_token, 2},
      {u"HKCR { A = s '%UNKNOWN%' }"sv, script_fault::unknown_replacement, 1},
      {u"HKCR {\n A = s '%MODULE' }"sv, script_fault::unclosed_replacement, 2},
      {u"HKCR { A = s '50% and %MODULE%' }"sv, script_fault::unknown_replacement, 1},
      {too_deep, script_fault::too_deep, 1},
  };
  for (const malformed_case& c : cases) {
    SCOPED_TRACE(std::string(c.script.begin(), c.script.end()));
    for (const script_mode mode : {script_mode::registration, script_mode::unregistration}) {
      memory_registry reg;
      add_foreign_entries(reg);
      // Many of the scripts name a key A. With it present, an unregistration that started work
      // before finding the fault would delete it and be noticed.
      reg.add_key(u"A");
      const std::vector<std::string> before = sorted(reg.contents());
      const std::size_t operations = reg.operation_count();
      const script_result result = apply(reg, c.script, mode);
      EXPECT_EQ(result.fault, c.fault);
      EXPECT_EQ(result.error, win32_error::invalid_data);
      EXPECT_EQ(result.line, c.line);
      // Stricter than comparing contents: even opening a key and closing it again would raise the
      // count.
      EXPECT_EQ(reg.operation_count(), operations);
      EXPECT_EQ(sorted(reg.contents()), before);
    }
  }
}

}  // namespace
}  // namespace kelvra
