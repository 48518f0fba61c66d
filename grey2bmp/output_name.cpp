// The question whether the 16-colour pictures of the output name may be overwritten.
#include <string>

#include "grey2bmp/grey2bmp.h"
#include "piclib/codepage.h"
#include "piclib/pc.h"
#include "piclib/picture_kinds.h"
#include "piclib/picture_store.h"

bool readYesNo() {
    std::uint8_t key;
    do {
        key = upperCase(waitKey());
        // An extended key's scan code is no letter, even where its value is that of J or N.
        if (key == 0) waitKey();
    } while (key != 'J' && key != 'N');
    writeChar(key);
    waitMs(300);
    return key == 'J';
}

void checkOutputName(std::string& outName, const std::string& firstSequence) {
    // Only the first number is looked at; higher numbers are overwritten without a question.
    while (replaceableFileExists(nameOfKind(outName + firstSequence, PictureKind::colourPicture))) {
        writeLine(outName + "nn.BMP existiert bereits.");
        writeText(cp437("Überschreiben ? "));
        if (readYesNo()) return;
        writeText("Dateiname : ");
        outName = readLine();
    }
}
