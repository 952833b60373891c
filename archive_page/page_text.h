#pragma once
// Text on its way into the archive's page: every text from the archive or from a request passes
// through append_html (element text and attribute values alike), and a text put into an
// address through append_url_component. Nothing else writes a request's or a log's text.
#include <cstddef>
#include <string>
#include <string_view>

namespace kelvra::archive_page {

// Appends UTF-8 text as HTML character data that may also stand in a quoted attribute: the
// characters of markup as references, control characters but the tab and LF as spaces (HTML
// allows none of them), and each LF as <br> when line_breaks is set, else a space.
void append_html(std::string_view text, std::string& out, bool line_breaks = false);

// Appends text as one component of an address's query: every byte but the unreserved ones
// ([A-Za-z0-9-._~]) as %XX.
void append_url_component(std::string_view text, std::string& out);

// The count of code points of well-formed UTF-8; none (SIZE_MAX) when the text is not
// well-formed UTF-8 (an overlong form, a surrogate, a cut sequence, a stray byte).
inline constexpr std::size_t not_utf8 = static_cast<std::size_t>(-1);
std::size_t utf8_length(std::string_view text) noexcept;

}  // namespace kelvra::archive_page
