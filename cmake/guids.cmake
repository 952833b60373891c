# The component's four fixed identities. This file is the one place they are written:
# the type library IDL, the registry scripts and the C++ headers are all configured from it.
set(KELVRA_CLSID_INDEXKELVRA "D0FFB6DC-A1B2-498F-B500-6EB19A84669C")
set(KELVRA_IID_IINDEXKELVRA  "497BA17B-24AA-49B5-A3BF-21FF59EE0C5D")
set(KELVRA_LIBID_SAMPLELIB   "DB7892D8-57A9-4F75-B4D8-AFB820A0A977")
set(KELVRA_APPID             "D19CA06C-7679-4049-A8A7-1534D3DAD717")

# The Windows Search filter's two identities: the filter class (IFilter) and the persistent
# handler that names it for ".dat".
set(KELVRA_CLSID_SEARCHFILTER        "2B986B34-3CBB-4C03-9B60-FA09DE59AA25")
set(KELVRA_CLSID_PERSISTENTHANDLER   "8143F7AF-109C-4F97-B748-594A19D61B1E")
