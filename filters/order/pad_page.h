// CreatePadPage: a blank page for padding a booklet, made as a new part by the writer and
// shaped after a model page (size and attributes of its FixedPage), by streaming the model's
// markup through the SAX reader. The page is handed out, its stream closed, only on success.
#pragma once

#include "filterpipeline.h"
#include "kx/com_ptr.h"
#include "pad_page_names.h"

namespace kx {

// ERROR_INVALID_DATA when the model's markup has no FixedPage element.
HRESULT CreatePadPage(IXpsDocumentConsumer* writer, IFixedPage* model, PadPageNames& names,
                      ComPtr<IFixedPage>* page);

}  // namespace kx
