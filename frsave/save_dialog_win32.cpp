#include "save_dialog_win32.h"

namespace fr {

// Until the dialog is built: the choice that the dialog preselects, confirmed at once.
bool SaveDialog::Choose(const SaveRequest& request, SaveOptions& options) {
  const bool transparent = request.image->transparentIndex == 0;
  if (request.offeredKinds & OFFER_MONO2)
    options = OptionsFor(FR_MONO2, options.greyChannel);
  else if (request.offeredKinds & OFFER_GREY)
    options = OptionsFor(transparent ? FR_GREY3_TRANSPARENT : FR_GREY4, options.greyChannel);
  else
    options = OptionsFor(transparent ? FR_COLOUR15_TRANSPARENT_PLANAR : FR_COLOUR16_PLANAR,
                         options.greyChannel);
  return true;
}

}  // namespace fr
