// The type library sampleLib as the DLL carries it (resource TYPELIB 1), read back item by item.
#include <windows.h>

#include <gtest/gtest.h>
#include <oleauto.h>

#include <string>

#include "build_syskind.h"
#include "com_ptr.h"
#include "component_dll_path.h"
#include "sampleLib.h"
#include "unique_handle.h"

namespace kelvra {
namespace {

// The library identifier of the OLE Automation type library, which declares IDispatch.
constexpr GUID libid_stdole2 = {
    0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The DLL's path with its resource number, as LoadTypeLib takes it.
std::wstring TypeLibraryResource() { return testing_support::component_dll_path() + L"\\1"; }

// A missing name or help text is stored as an empty string, so the tests compare without a null
// check.
struct documentation {
  std::wstring name;
  std::wstring help;
};

// Index -1 asks for the library itself, and 0 and up for its type descriptions. The strings are
// tested for null before use, because GetDocumentation may give none and a std::wstring cannot be
// built from a null pointer.
documentation LibraryDocumentation(ITypeLib& library, INT index) {
  unique_bstr name, help;
  EXPECT_EQ(library.GetDocumentation(index, name.put(), help.put(), nullptr, nullptr), S_OK);
  return {name ? name.get() : L"", help ? help.get() : L""};
}

// The same for one member of a type, found by its member id and not by its position.
documentation MemberDocumentation(ITypeInfo& info, MEMBERID id) {
  unique_bstr name, help;
  EXPECT_EQ(info.GetDocumentation(id, name.put(), help.put(), nullptr, nullptr), S_OK);
  return {name ? name.get() : L"", help ? help.get() : L""};
}

// The attributes of a type information, copied out so that no release is forgotten.
TYPEATTR AttributesOf(ITypeInfo& info) {
  TYPEATTR* attributes = nullptr;
  EXPECT_EQ(info.GetTypeAttr(&attributes), S_OK);
  if (attributes == nullptr) return {};
  // A shallow copy: numbers, flags and the GUID stay valid, but pointers inside it belong to the
  // released original and must not be followed.
  TYPEATTR copy = *attributes;
  info.ReleaseTypeAttr(attributes);
  return copy;
}

// Loads the library for each test and keeps the coclass and both faces of the interface. A fatal
// failure in SetUp keeps the test body from running, so the tests use these pointers unchecked.
class type_library : public ::testing::Test {
 protected:
  void SetUp() override {
    // REGKIND_NONE loads without registering, so the test leaves the registry as it was.
    ASSERT_EQ(LoadTypeLibEx(TypeLibraryResource().c_str(), REGKIND_NONE, library.put()), S_OK)
        << "from " << KELVRA_DLL_PATH;
    ASSERT_EQ(library->GetTypeInfoCount(), 2u);
    ASSERT_EQ(library->GetTypeInfo(0, coclass.put()), S_OK);
    ASSERT_EQ(library->GetTypeInfo(1, dispatch_side.put()), S_OK);
    // A dual interface is described twice: as dispatch interface and as vtable interface.
    HREFTYPE vtable_ref = 0;
    // The index -1 asks a dual interface for its other face, here the vtable one. The result is
    // only a reference, which the same type information has to resolve.
    ASSERT_EQ(dispatch_side->GetRefTypeOfImplType(-1, &vtable_ref), S_OK);
    ASSERT_EQ(dispatch_side->GetRefTypeInfo(vtable_ref, interface_side.put()), S_OK);
  }

  com_ptr<ITypeLib> library;
  com_ptr<ITypeInfo> coclass;
  com_ptr<ITypeInfo> dispatch_side;
  com_ptr<ITypeInfo> interface_side;
};

TEST_F(type_library, library) {
  TLIBATTR* attributes = nullptr;
  ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(attributes->guid, LIBID_sampleLib));
  EXPECT_EQ(attributes->lcid, 0x0409u);
  // Depends on whether the build is for 32 or 64 bits, so the expected value comes from the build.
  EXPECT_EQ(attributes->syskind, testing_support::build_syskind);
  EXPECT_EQ(attributes->wMajorVerNum, 1);
  EXPECT_EQ(attributes->wMinorVerNum, 0);
  // The attributes belong to the library and are handed back after the last read.
  library->ReleaseTLibAttr(attributes);

  const documentation doc = LibraryDocumentation(*library.get(), -1);
  EXPECT_EQ(doc.name, L"sampleLib");
  EXPECT_EQ(doc.help, L"GoogleDesktopComponentKelvra 1.0 Type Library");

  // Members in order: the coclass, then the interface.
  EXPECT_EQ(LibraryDocumentation(*library.get(), 0).name, L"IndexKelvra");
  EXPECT_EQ(LibraryDocumentation(*library.get(), 1).name, L"IIndexKelvra");
}

TEST_F(type_library, coclass_index_kelvra) {
  const TYPEATTR attributes = AttributesOf(*coclass.get());
  EXPECT_EQ(attributes.typekind, TKIND_COCLASS);
  EXPECT_TRUE(IsEqualGUID(attributes.guid, CLSID_IndexKelvra));
  // Compared for equality and not as a bit, so any further flag, such as hidden or licensed, fails
  // too.
  EXPECT_EQ(attributes.wTypeFlags, TYPEFLAG_FCANCREATE);
  EXPECT_EQ(LibraryDocumentation(*library.get(), 0).help, L"IndexKelvra Class");

  ASSERT_EQ(attributes.cImplTypes, 1);
  INT flags = 0;
  ASSERT_EQ(coclass->GetImplTypeFlags(0, &flags), S_OK);
  // Default and nothing else: the interface is neither a source of events nor restricted.
  EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
  HREFTYPE ref = 0;
  ASSERT_EQ(coclass->GetRefTypeOfImplType(0, &ref), S_OK);
  com_ptr<ITypeInfo> implemented;
  ASSERT_EQ(coclass->GetRefTypeInfo(ref, implemented.put()), S_OK);
  EXPECT_TRUE(IsEqualGUID(AttributesOf(*implemented.get()).guid, IID_IIndexKelvra));
}

TEST_F(type_library, interface_IIndexKelvra) {
  const TYPEATTR attributes = AttributesOf(*interface_side.get());
  EXPECT_EQ(attributes.typekind, TKIND_INTERFACE);
  EXPECT_TRUE(IsEqualGUID(attributes.guid, IID_IIndexKelvra));
  EXPECT_EQ(attributes.wTypeFlags, TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE |
                                       TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE);
  // The four flags as a number: 0x40 + 0x80 + 0x100 + 0x1000.
  EXPECT_EQ(attributes.wTypeFlags, 0x11C0);
  // Eight table entries: the seven of IUnknown and IDispatch, then HandleFile.
  EXPECT_EQ(attributes.cbSizeVft, 8 * sizeof(void*));
  // The vtable face counts only the methods it declares itself; inherited ones are reached through
  // its base. The dispatch face lists all eight.
  EXPECT_EQ(attributes.cFuncs, 1);
  EXPECT_EQ(LibraryDocumentation(*library.get(), 1).help, L"IIndexKelvra Interface");

  // The base is IDispatch from the imported OLE Automation library.
  ASSERT_EQ(attributes.cImplTypes, 1);
  HREFTYPE base_ref = 0;
  ASSERT_EQ(interface_side->GetRefTypeOfImplType(0, &base_ref), S_OK);
  com_ptr<ITypeInfo> base;
  ASSERT_EQ(interface_side->GetRefTypeInfo(base_ref, base.put()), S_OK);
  EXPECT_TRUE(IsEqualGUID(AttributesOf(*base.get()).guid, IID_IDispatch));
  com_ptr<ITypeLib> imported;
  UINT index = 0;
  // Follows the base to the library that holds it, which shows that IDispatch is referred to there
  // and not declared again in this library.
  ASSERT_EQ(base->GetContainingTypeLib(imported.put(), &index), S_OK);
  TLIBATTR* imported_attributes = nullptr;
  ASSERT_EQ(imported->GetLibAttr(&imported_attributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(imported_attributes->guid, libid_stdole2));
  imported->ReleaseTLibAttr(imported_attributes);
}

TEST_F(type_library, dispatch_side_lists_the_whole_table_in_order) {
  const TYPEATTR attributes = AttributesOf(*dispatch_side.get());
  EXPECT_EQ(attributes.typekind, TKIND_DISPATCH);
  EXPECT_TRUE(IsEqualGUID(attributes.guid, IID_IIndexKelvra));
  EXPECT_TRUE(attributes.wTypeFlags & TYPEFLAG_FDUAL);
  EXPECT_TRUE(attributes.wTypeFlags & TYPEFLAG_FDISPATCHABLE);
  const wchar_t* const names[] = {L"QueryInterface",   L"AddRef",      L"Release",
                                  L"GetTypeInfoCount", L"GetTypeInfo", L"GetIDsOfNames",
                                  L"Invoke",           L"HandleFile"};
  ASSERT_EQ(attributes.cFuncs, 8);
  for (UINT i = 0; i < 8; ++i) {
    FUNCDESC* function = nullptr;
    ASSERT_EQ(dispatch_side->GetFuncDesc(i, &function), S_OK);
    EXPECT_EQ(MemberDocumentation(*dispatch_side.get(), function->memid).name, names[i]);
    dispatch_side->ReleaseFuncDesc(function);
  }
}

TEST_F(type_library, method_HandleFile) {
  FUNCDESC* function = nullptr;
  ASSERT_EQ(interface_side->GetFuncDesc(0, &function), S_OK);
  // The dispatch identifier that late-bound callers pass to Invoke; changing it breaks them even
  // if the name stays.
  EXPECT_EQ(function->memid, 1);
  EXPECT_EQ(function->funckind, FUNC_PUREVIRTUAL);
  EXPECT_EQ(function->invkind, INVOKE_FUNC);
  EXPECT_EQ(function->callconv, CC_STDCALL);
  EXPECT_EQ(function->elemdescFunc.tdesc.vt, VT_HRESULT);
  // An offset in bytes: three entries of IUnknown and four of IDispatch come first, so 56 with
  // pointers of 8 bytes and 28 with 4.
  EXPECT_EQ(function->oVft, 7 * sizeof(void*));
  EXPECT_EQ(function->cParamsOpt, 0);
  // Fatal, because the parameter array is read by index below.
  ASSERT_EQ(function->cParams, 2);
  const VARTYPE types[] = {VT_BSTR, VT_DISPATCH};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(function->lprgelemdescParam[i].tdesc.vt, types[i]);
    EXPECT_EQ(function->lprgelemdescParam[i].paramdesc.wParamFlags, PARAMFLAG_NONE);
  }
  // Copied out before the release, after which function must not be read.
  const MEMBERID id = function->memid;
  interface_side->ReleaseFuncDesc(function);

  const documentation doc = MemberDocumentation(*interface_side.get(), id);
  EXPECT_EQ(doc.name, L"HandleFile");
  EXPECT_EQ(doc.help, L"method HandleFile");

  // GetNames gives the method first and then its parameters. There is room for one name more than
  // expected, so an extra parameter would raise the count to 4 and not go unseen.
  BSTR names[4] = {};
  UINT count = 0;
  ASSERT_EQ(interface_side->GetNames(id, names, 4, &count), S_OK);
  ASSERT_EQ(count, 3u);
  EXPECT_STREQ(names[0], L"HandleFile");
  EXPECT_STREQ(names[1], L"full_path_to_file");
  EXPECT_STREQ(names[2], L"event_factory");
  // The names belong to the caller, who frees each one.
  for (UINT i = 0; i < count; ++i) SysFreeString(names[i]);
}

}  // namespace
}  // namespace kelvra
