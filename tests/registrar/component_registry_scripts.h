#pragma once
// The component's two registry scripts in the shape its resources carry them: the AppID
// script (REGISTRY 101) and the class script (REGISTRY 102), with the literal CLSID and LIBID
// texts and the AppID and the DLL's path as replacements.
#include <string_view>

#include "registry_replacements.h"

namespace kelvra::testing_support {

inline constexpr std::u16string_view clsid_text = u"" KELVRA_TEST_CLSID_TEXT;
inline constexpr std::u16string_view libid_text = u"" KELVRA_TEST_LIBID_TEXT;
inline constexpr std::u16string_view appid_text = u"" KELVRA_TEST_APPID_TEXT;

inline constexpr std::u16string_view appid_script =
    uR"(HKCR
{
	NoRemove AppID
	{
		'%APPID%' = s 'GoogleDesktopComponentKelvra'
		'GoogleDesktopComponentKelvra.DLL'
		{
			val AppID = s '%APPID%'
		}
	}
}
)";

inline constexpr std::u16string_view class_script =
    uR"(HKCR
{
	GoogleDesktopComponentKelvra.IndexKelvra.1 = s 'IndexKelvra Class'
	{
		CLSID = s ')" KELVRA_TEST_CLSID_TEXT uR"('
	}
	GoogleDesktopComponentKelvra.IndexKelvra = s 'IndexKelvra Class'
	{
		CLSID = s ')" KELVRA_TEST_CLSID_TEXT uR"('
		CurVer = s 'GoogleDesktopComponentKelvra.IndexKelvra.1'
	}
	NoRemove CLSID
	{
		ForceRemove )" KELVRA_TEST_CLSID_TEXT uR"( = s 'IndexKelvra Class'
		{
			ProgID = s 'GoogleDesktopComponentKelvra.IndexKelvra.1'
			VersionIndependentProgID = s 'GoogleDesktopComponentKelvra.IndexKelvra'
			ForceRemove 'Programmable'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Both'
			}
			val AppID = s '%APPID%'
			'TypeLib' = s ')" KELVRA_TEST_LIBID_TEXT uR"('
		}
	}
}
)";

// The DLL's path as the scripts receive it: single quotes already doubled.
inline constexpr std::u16string_view module_replacement =
    u"C:\\Program Files\\O''Neil\\GoogleDesktopComponentKelvra.dll";
inline constexpr std::string_view module_path =
    "C:\\Program Files\\O'Neil\\GoogleDesktopComponentKelvra.dll";

// "APPID" and "Module", as the component's registration supplies them.
inline registry_replacements component_replacements() {
  registry_replacements replacements;
  replacements.add(u"APPID", appid_text);
  replacements.add(u"Module", module_replacement);
  return replacements;
}

}  // namespace kelvra::testing_support
