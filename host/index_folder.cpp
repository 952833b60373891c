// kelvra-host-index [--json] FOLDER: the substitute host indexing a folder of thread logs. It
// finds its indexing components the way the host does, in its own list of components (kept by
// the substitute registrar), creates each one registered for the extension "dat" through COM by
// its CLSID, and hands it every dat file of the folder and its subfolders with an event factory
// of its own. It prints one line per file and a summary; with --json, per file the JSON object
// kelvra index prints for it, and the summary on standard error.
//
// Exit status: 0 every file indexed, 1 a file refused or a subfolder that could not be listed,
// 2 usage, 3 nothing could be indexed (no such folder, no component, none could be created).
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "com_ptr.h"
#include "component_list.h"
#include "console_output.h"
#include "dat_files.h"
#include "event_json.h"
#include "hand_file.h"
#include "hresult.h"
#include "index_json.h"
#include "unique_handle.h"
#include "utf8_encode.h"

namespace kelvra::host {

namespace {

constexpr char usage_text[] =
    "usage: kelvra-host-index [--json] FOLDER\n"
    "Hands every dat file under FOLDER to each indexing component in the host's list that is\n"
    "registered for dat files, and prints what each file gave: indexed (title, size, the start\n"
    "of the content) or refused (description and HRESULT). --json prints, per file, the JSON\n"
    "object kelvra index prints for it, and the summary on standard error.\n";

enum exit_status : int { all_indexed = 0, file_refused = 1, usage_error = 2, cannot_index = 3 };

// The host's extension for thread logs, as components register for it.
constexpr std::wstring_view dat_extension = L"dat";
// How much of the content an indexed file's line shows, in UTF-16 units.
constexpr std::size_t preview_units = 40;

std::string utf8(std::wstring_view text) {
  return to_utf8(utf16_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::string hex(HRESULT code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

void print(std::string_view text) { write_utf8(STD_OUTPUT_HANDLE, text); }
void print_error(std::string_view text) { write_utf8(STD_ERROR_HANDLE, text); }

// Text for a terminal line: control characters (the CR of a CR LF title, the line ends of the
// content) written as \r, \n, \t or \u00XX; at most max_units units, then "…".
std::string display_text(std::wstring_view text, std::size_t max_units) {
  std::wstring shown;
  std::size_t end = std::min(text.size(), max_units);
  // Half a surrogate pair is never shown.
  if (end < text.size() && end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;
  for (const wchar_t unit : text.substr(0, end)) {
    if (unit == L'\r') {
      shown += L"\\r";
    } else if (unit == L'\n') {
      shown += L"\\n";
    } else if (unit == L'\t') {
      shown += L"\\t";
    } else if (unit < 0x20 || unit == 0x7F) {
      wchar_t escape[8];
      std::swprintf(escape, 8, L"\\u%04X", static_cast<unsigned>(unit));
      shown += escape;
    } else {
      shown += unit;
    }
  }
  if (end < text.size()) shown += L"\u2026";
  return utf8(shown);
}

const event_property* find_property(const handed_file& handed, std::wstring_view name) {
  for (const event_property& property : handed.properties) {
    if (property.name == name) return &property;
  }
  return nullptr;
}

struct totals {
  unsigned indexed = 0;
  unsigned refused = 0;
  std::uint64_t bytes = 0;  // the native_size of every file indexed
  double seconds = 0;       // spent in HandleFile
};

std::uint64_t indexed_size(const handed_file& handed) {
  const event_property* size = find_property(handed, L"native_size");
  return size != nullptr && size->number >= 0 ? static_cast<std::uint64_t>(size->number) : 0;
}

// indexed  kako\1173938400.dat  234 bytes  title "..."  content...
// refused  refused_ascii_thread.dat  0x80004005  Invalid dat file of 2ch
std::string text_line(const dat_file& file, const handed_file& handed) {
  std::string line;
  if (handed.indexed()) {
    const event_property* title = find_property(handed, L"title");
    const event_property* content = find_property(handed, L"content");
    line = "indexed  " + display_text(file.relative, MAX_PATH) + "  " +
           std::to_string(indexed_size(handed)) + " bytes  title \"" +
           (title ? display_text(title->text, MAX_PATH) : std::string()) + "\"  " +
           (content ? display_text(content->text, preview_units) : std::string());
  } else {
    line = "refused  " + display_text(file.relative, MAX_PATH) + "  " + hex(handed.result) + "  ";
    if (handed.description) {
      line += display_text(*handed.description, MAX_PATH);
    } else if (SUCCEEDED(handed.result)) {
      line += "(the component sent no event)";
    } else {
      line += "(no error information)";
    }
  }
  return line + "\n";
}

// The line kelvra index prints for the file, with the Windows path as its uri.
std::string json_line(const dat_file& file, const handed_file& handed) {
  if (handed.indexed()) return event_json_line(handed.properties);
  std::u16string description16;
  if (handed.description) {
    description16.assign(reinterpret_cast<const char16_t*>(handed.description->data()),
                         handed.description->size());
  }
  return refusal_json_line(utf8(file.path), handed.description ? description16.c_str() : nullptr,
                           handed.result);
}

std::string summary_line(const totals& sum) {
  char text[160];
  const double megabytes_per_second =
      sum.seconds > 0 ? static_cast<double>(sum.bytes) / 1e6 / sum.seconds : 0;
  std::snprintf(text, sizeof text, "%u files indexed, %u refused, %llu bytes, %.3f s, %.2f MB/s\n",
                sum.indexed, sum.refused, static_cast<unsigned long long>(sum.bytes), sum.seconds,
                megabytes_per_second);
  return text;
}

class com_apartment {
 public:
  com_apartment() noexcept : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~com_apartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  com_apartment(const com_apartment&) = delete;
  com_apartment& operator=(const com_apartment&) = delete;
  HRESULT result() const noexcept { return result_; }

 private:
  HRESULT result_;
};

bool registered_for_dat(const host_component& component) {
  for (const std::wstring& extension : component.extensions) {
    if (CompareStringOrdinal(extension.c_str(), static_cast<int>(extension.size()),
                             dat_extension.data(), static_cast<int>(dat_extension.size()),
                             TRUE) == CSTR_EQUAL) {
      return true;
    }
  }
  return false;
}

// The folder argument as a full Windows path without a trailing separator.
bool full_folder_path(const std::wstring& argument, std::wstring& out) {
  const DWORD length = GetFullPathNameW(argument.c_str(), 0, nullptr, nullptr);
  if (length == 0) return false;
  out.assign(length, L'\0');
  const DWORD written = GetFullPathNameW(argument.c_str(), length, out.data(), nullptr);
  if (written == 0 || written >= length) return false;
  out.resize(written);
  while (!out.empty() && (out.back() == L'\\' || out.back() == L'/')) out.pop_back();
  return true;
}

struct options {
  bool json = false;
  bool help = false;
  std::wstring folder;
};

bool parse_options(const std::vector<std::wstring>& args, options& out) {
  bool end_of_options = false;
  std::vector<std::wstring> folders;
  for (const std::wstring& arg : args) {
    if (!end_of_options && arg == L"--") {
      end_of_options = true;
    } else if (!end_of_options && arg == L"--json") {
      out.json = true;
    } else if (!end_of_options && (arg == L"--help" || arg == L"-h")) {
      out.help = true;
    } else if (!end_of_options && arg.size() > 1 && arg[0] == L'-') {
      return false;
    } else {
      folders.push_back(arg);
    }
  }
  if (out.help) return true;
  if (folders.size() != 1 || folders[0].empty()) return false;
  out.folder = folders[0];
  return true;
}

int index_folder(const options& options) {
  std::wstring folder;
  const DWORD attributes = full_folder_path(options.folder, folder)
                               ? GetFileAttributesW(folder.c_str())
                               : INVALID_FILE_ATTRIBUTES;
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    print_error("kelvra-host-index: " + utf8(options.folder) + ": no such folder (" +
                hex(last_error_hresult()) + ")\n");
    return cannot_index;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    print_error("kelvra-host-index: " + utf8(options.folder) + ": not a folder\n");
    return cannot_index;
  }

  const com_apartment apartment;
  if (FAILED(apartment.result())) {
    print_error("kelvra-host-index: COM could not be initialised (" + hex(apartment.result()) +
                ")\n");
    return cannot_index;
  }
  std::vector<host_component> components;
  const HRESULT read = read_component_list(components);
  if (FAILED(read)) {
    print_error("kelvra-host-index: the host's list of components could not be read (" + hex(read) +
                ")\n");
    return cannot_index;
  }

  const dat_file_list found = find_dat_files(folder);
  int status = all_indexed;
  for (const unlisted_folder& unlisted : found.unlisted) {
    print_error("kelvra-host-index: " + utf8(unlisted.path) + ": cannot be listed (" +
                hex(unlisted.reason) + ")\n");
    status = file_refused;
  }

  totals sum;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  unsigned used = 0;
  unsigned registered = 0;
  for (const host_component& component : components) {
    if (!registered_for_dat(component)) continue;
    ++registered;
    const std::string name = utf8(component.title) + " " + utf8(component.clsid);
    CLSID clsid;
    com_ptr<IIndexKelvra> indexer;
    HRESULT created = CLSIDFromString(component.clsid.c_str(), &clsid);
    if (SUCCEEDED(created)) {
      created = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IIndexKelvra,
                                 indexer.put_void());
    }
    if (FAILED(created) || !indexer) {
      print_error("kelvra-host-index: component " + name + " could not be created (" +
                  hex(created) + ")\n");
      continue;
    }
    ++used;
    if (!options.json) {
      print("Indexing " + utf8(folder) + " with " + name + " (" + utf8(component.description) +
            ")\n");
    }
    // The properties of the last file sent, whose texts' memory the next file's copy uses.
    std::vector<event_property> spare;
    for (const dat_file& file : found.files) {
      LARGE_INTEGER start, stop;
      QueryPerformanceCounter(&start);
      handed_file handed = hand_file(*indexer.get(), file.path, std::move(spare));
      QueryPerformanceCounter(&stop);
      sum.seconds += static_cast<double>(stop.QuadPart - start.QuadPart) /
                     static_cast<double>(frequency.QuadPart);
      if (handed.indexed()) {
        ++sum.indexed;
        sum.bytes += indexed_size(handed);
      } else {
        ++sum.refused;
        status = file_refused;
      }
      print(options.json ? json_line(file, handed) : text_line(file, handed));
      spare = std::move(handed.properties);
    }
  }
  if (registered == 0) {
    print_error("kelvra-host-index: no component in the host's list is registered for dat files\n");
    return cannot_index;
  }
  if (used == 0) return cannot_index;
  const std::string summary = summary_line(sum);
  if (options.json) {
    print_error(summary);
  } else {
    print(summary);
  }
  return status;
}

inline void free_argv(LPWSTR* argv) noexcept { LocalFree(argv); }
using unique_argv = unique_handle<LPWSTR*, &free_argv>;

int run() {
  int count = 0;
  const unique_argv argv(CommandLineToArgvW(GetCommandLineW(), &count));
  if (!argv) return usage_error;
  const std::vector<std::wstring> args(argv.get() + 1, argv.get() + count);
  options options;
  if (!parse_options(args, options)) {
    print_error(usage_text);
    return usage_error;
  }
  if (options.help) {
    print(usage_text);
    return all_indexed;
  }
  return index_folder(options);
}

}  // namespace

}  // namespace kelvra::host

int main() {
  try {
    return kelvra::host::run();
  } catch (const std::bad_alloc&) {
    kelvra::host::print_error("kelvra-host-index: out of memory\n");
    return kelvra::host::cannot_index;
  }
}
