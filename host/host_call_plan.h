#pragma once
// The substitute host's own settings, read from the environment when its registrar is made:
//   KELVRA_HOST_FAIL  which calls answer with a chosen code instead of doing their work, as a
//                     comma-separated list of OPERATION[#N]:CODE, for instance
//                     "ObtainRegistration:0x80004005" or "RegisterForExtension#2:0x80070005".
//                     N counts the calls of that operation on one registrar from 1 (no N: every
//                     call). A failure code makes the call fail and do nothing; a success code
//                     other than S_OK makes CommitComponent store the component and answer it.
//   KELVRA_HOST_LOG   a file to which every registrar call is appended as one line of UTF-8:
//                     the operation, a space and its text argument ("(null)" for a null text).
#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::host {

class host_call_plan {
 public:
  // The plan the environment gives; an entry that cannot be read is ignored.
  static host_call_plan from_environment();
  // The plan text as KELVRA_HOST_FAIL holds it.
  static host_call_plan parse(std::wstring_view text);

  // Counts one call of operation and answers the code planned for it (S_OK: none), and logs it.
  HRESULT call(std::wstring_view operation, const wchar_t* argument);

 private:
  struct planned_code {
    std::wstring operation;
    int call_number;  // 0: every call
    HRESULT code;
  };
  std::vector<planned_code> planned_;
  std::map<std::wstring, int, std::less<>> calls_;
  std::wstring log_path_;
};

}  // namespace kelvra::host
