#pragma once
// Text on the archive's pages: the one function every text goes through on its way into a page,
// and the form of a value in an address's query.
#include <string>
#include <string_view>

namespace kelvra::archive_page {

// Appends text with & < > " ' as character references, so that no text of a log or a request
// becomes markup or leaves an attribute.
void append_html(std::string& out, std::string_view text);

// text percent-encoded for an address's query (everything but A-Z a-z 0-9 - _ . ~).
std::string url_encoded(std::string_view text);

}  // namespace kelvra::archive_page
