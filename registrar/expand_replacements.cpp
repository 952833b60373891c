#include "expand_replacements.h"

#include <algorithm>

namespace kelvra {

script_result expand_replacements(std::u16string_view text,
                                  const registry_replacements& replacements,
                                  std::u16string& expanded) noexcept {
  return registrar_boundary([&]() -> script_result {
    expanded.clear();
    expanded.reserve(text.size());
    std::size_t line = 1;
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::size_t percent = text.find(u'%', pos);
      const std::u16string_view plain = text.substr(pos, percent - pos);
      line += static_cast<std::size_t>(std::count(plain.begin(), plain.end(), u'\n'));
      expanded.append(plain);
      if (percent == std::u16string_view::npos) break;

      const std::size_t closing = text.find(u'%', percent + 1);
      if (closing == std::u16string_view::npos)
        return text_fault(script_fault::unclosed_replacement, line);
      const std::u16string_view name = text.substr(percent + 1, closing - percent - 1);
      if (name.empty()) {
        expanded.push_back(u'%');
      } else {
        const std::u16string* value = replacements.find(name);
        if (value == nullptr) return text_fault(script_fault::unknown_replacement, line);
        expanded.append(*value);
      }
      line += static_cast<std::size_t>(std::count(name.begin(), name.end(), u'\n'));
      pos = closing + 1;
    }
    return {};
  });
}

}  // namespace kelvra
