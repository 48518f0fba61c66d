// The 16-colour picture file: the 4-bit header of the mode, then the pixels.
#include <string>

#include "grey2bmp/grey2bmp.h"
#include "piclib/dos_files.h"
#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/picture_kinds.h"
#include "piclib/picture_store.h"

void storeColourPicture(const std::uint8_t* picture, std::string_view name, bool halfFrame) {
    pc::DosFile file;
    createChecked(nameOfKind(name, PictureKind::colourPicture), file);
    const auto& header = colourBmpHeader(halfFrame);
    const pc::WritePart parts[] = {{header.data(), header.size()},
                                   {picture, colourPictureSize(halfFrame)}};
    writeChecked(file, parts);
    closeChecked(file);
}
