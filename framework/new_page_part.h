// NewPagePart: a new, empty page part made by the writer under the given name, with the stream
// its markup goes to. Both are handed out only when the writer made both; the caller writes
// the markup and closes the stream.
#pragma once

#include <string>

#include "filterpipeline.h"
#include "kx/com_ptr.h"

namespace kx {

HRESULT NewPagePart(IXpsDocumentConsumer* writer, const std::u16string& name,
                    ComPtr<IFixedPage>* page, ComPtr<IPrintWriteStream>* stream);

}  // namespace kx
