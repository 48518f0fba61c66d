// Grey series to 16-colour BMP pictures.
#pragma once

int runGrey2bmp();
