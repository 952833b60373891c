/*
 * Turns the script text into nested entries by recursive descent with one token of lookahead.
 * token_ holds the next token not yet consumed, and a method that succeeds leaves it just after
 * what it read. parse handles the blocks, parse_entries the contents of a brace pair and parse_key
 * a single key, which calls parse_entries again for its own contents. The first fault returns
 * through all levels, and the outer function then empties the script.
 */
#include "parse_registry_script.h"

#include "registry_name.h"
#include "registry_script_tokenizer.h"

namespace kelvra {
namespace {

bool is_bare(const script_token& token, std::u16string_view keyword) noexcept {
  return token.kind == script_token_kind::bare_word && registry_names_equal(token.text, keyword);
}

bool is_keyword(const script_token& token) noexcept {
  // Delete is listed though no rule accepts it: is_text then refuses it, and a bare Delete where a
  // name is due becomes a fault.
  return is_bare(token, u"val") || is_bare(token, u"NoRemove") || is_bare(token, u"ForceRemove") ||
         is_bare(token, u"Delete");
}

bool is_text(const script_token& token) noexcept {
  return token.kind == script_token_kind::quoted_text ||
         (token.kind == script_token_kind::bare_word && !is_keyword(token));
}

class parser {
 public:
  explicit parser(std::u16string_view text) noexcept : tokens_(text) {}

  script_result parse(registry_script& script) {
    // Loads the first token; until then token_ describes nothing in the text.
    RETURN_IF_REGISTRAR_FAILED(advance());
    while (token_.kind != script_token_kind::end) {
      // A quoted 'HKCR' fails here as an unexpected token; only a bare word can be an unknown
      // root.
      if (token_.kind != script_token_kind::bare_word) return fault(script_fault::unexpected_token);
      if (!is_bare(token_, u"HKCR") && !is_bare(token_, u"HKEY_CLASSES_ROOT")) {
        return fault(script_fault::unknown_root);
      }
      RETURN_IF_REGISTRAR_FAILED(advance());
      RETURN_IF_REGISTRAR_FAILED(expect(script_token_kind::open_brace));
      script.blocks.emplace_back();
      RETURN_IF_REGISTRAR_FAILED(parse_entries(script.blocks.back(), 1));
    }
    return {};
  }

 private:
  script_result advance() { return tokens_.next(token_); }

  script_result fault(script_fault kind) const noexcept {
    // At the end of the text the kind asked for gives way to unexpected_end, so callers need not
    // test for the end themselves.
    return text_fault(token_.kind == script_token_kind::end ? script_fault::unexpected_end : kind,
                      token_.line);
  }

  script_result expect(script_token_kind kind) {
    if (token_.kind != kind) return fault(script_fault::unexpected_token);
    return advance();
  }

  // "=" "s" text, with the current token at "=".
  script_result parse_assignment(std::u16string& text) {
    RETURN_IF_REGISTRAR_FAILED(expect(script_token_kind::equals));
    if (token_.kind != script_token_kind::bare_word) return fault(script_fault::unexpected_token);
    // A bare word other than s is taken for a type, so "= d 5" gives unsupported_type, while a
    // quoted 's' is an unexpected token.
    if (!is_bare(token_, u"s")) return fault(script_fault::unsupported_type);
    RETURN_IF_REGISTRAR_FAILED(advance());
    if (!is_text(token_)) return fault(script_fault::unexpected_token);
    // The token may be emptied by the move, as advance refills it straight away.
    text = std::move(token_.text);
    return advance();
  }

  // Entries up to and including the closing brace, with the current token after the opening one.
  script_result parse_entries(std::vector<script_entry>& entries, std::size_t depth) {
    while (token_.kind != script_token_kind::close_brace) {
      if (token_.kind == script_token_kind::end) return fault(script_fault::unexpected_end);
      // The reference stays valid during the recursion, because nested keys are appended to this
      // entry's own list and not to the one that holds it.
      script_entry& entry = entries.emplace_back();
      if (is_bare(token_, u"val")) {
        entry.kind = script_entry_kind::value;
        RETURN_IF_REGISTRAR_FAILED(advance());
        if (!is_text(token_)) return fault(script_fault::unexpected_token);
        entry.name = std::move(token_.text);
        RETURN_IF_REGISTRAR_FAILED(advance());
        RETURN_IF_REGISTRAR_FAILED(parse_assignment(entry.text));
      } else {
        RETURN_IF_REGISTRAR_FAILED(parse_key(entry, depth));
      }
    }
    return advance();
  }

  script_result parse_key(script_entry& key, std::size_t depth) {
    // Keys directly in a block have depth 1, so the 64th level is accepted and the 65th is a
    // fault. This also bounds the recursion of parse_key and parse_entries.
    if (depth > max_script_key_depth) return fault(script_fault::too_deep);
    if (is_bare(token_, u"NoRemove")) {
      key.marker = key_marker::no_remove;
      RETURN_IF_REGISTRAR_FAILED(advance());
    } else if (is_bare(token_, u"ForceRemove")) {
      key.marker = key_marker::force_remove;
      RETURN_IF_REGISTRAR_FAILED(advance());
    }
    // One marker at most: in "NoRemove ForceRemove X" the second marker is a keyword and is
    // refused as a name.
    if (!is_text(token_)) return fault(script_fault::unexpected_token);
    // A backslash would reach a key below the one the script names, which unregistration
    // would then not find to remove.
    if (token_.text.empty() || token_.text.find(u'\\') != std::u16string::npos) {
      return fault(script_fault::bad_key_name);
    }
    key.name = std::move(token_.text);
    RETURN_IF_REGISTRAR_FAILED(advance());
    if (token_.kind == script_token_kind::equals) {
      // Tells an empty default value, as in "= s ''", from no default value at all.
      key.has_default_value = true;
      RETURN_IF_REGISTRAR_FAILED(parse_assignment(key.text));
    }
    if (token_.kind == script_token_kind::open_brace) {
      RETURN_IF_REGISTRAR_FAILED(advance());
      RETURN_IF_REGISTRAR_FAILED(parse_entries(key.entries, depth + 1));
    }
    return {};
  }

  registry_script_tokenizer tokens_;
  script_token token_;
};

}  // namespace

script_result parse_registry_script(std::u16string_view text, registry_script& script) noexcept {
  const script_result result = registrar_boundary([&] {
    script.blocks.clear();
    return parser(text).parse(script);
  });
  // Done outside the boundary, so blocks read before a fault or an allocation failure are dropped
  // alike.
  if (!result.succeeded()) script.blocks.clear();
  return result;
}

}  // namespace kelvra
