// The encoders: PNG through libpng, the animated GIF through giflib, both into an open file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "exporter/picture.h"

struct GifFileType;

// The picture enlarged, as an 8-bit grey PNG. False with the reason when it cannot be written.
bool writePng(const Picture& picture, const Enlargement& enlargement, std::FILE* file,
              std::string& reason);

// A GIF that loops for ever, written frame by frame; every frame has the size of the first.
class GifFilm {
public:
    explicit GifFilm(std::FILE* file) : file_(file) {}
    GifFilm(const GifFilm&) = delete;
    GifFilm& operator=(const GifFilm&) = delete;
    ~GifFilm();

    // delayMs is how long the frame stays, in the GIF's steps of 10 ms.
    bool addFrame(const Picture& picture, const Enlargement& enlargement, int delayMs,
                  std::string& reason);
    // Writes the GIF's end. False with the reason when any of it could not be written.
    bool finish(std::string& reason);

private:
    bool begin(const Picture& picture, int width, int rows, std::string& reason);

    std::FILE* file_;
    GifFileType* gif_ = nullptr;
    std::vector<unsigned char> row_;
};
