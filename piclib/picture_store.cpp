// The picture store: file names in the picture directory, frame reads and writes, and their stops.
#include "piclib/picture_store.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>

#include "piclib/codepage.h"
#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/numbered_run.h"
#include "piclib/pc.h"
#include "piclib/picture_kinds.h"

namespace {

constexpr int largestFrameCount = 9;

// Where a stop happened: the operation and the file, so a user can find the cause.
struct Place {
    std::string_view operation;
    std::string_view path;              // the DOS path, code page 437
    const pc::DosFile* file = nullptr;  // or the open file, whose host path names it
};

// An open file's place is spelt in code page 437 only when there is a stop, not at every write.
Place placeOf(std::string_view operation, const pc::DosFile& file) {
    return {operation, {}, &file};
}

void check(int code, const Place& place) {
    if (code == 0) return;
    std::string text(place.operation);
    text += ' ';
    if (place.file) {
        text += cp437(place.file->hostPath);
    } else {
        text += place.path;
    }
    runtimeError(code, text);
}

// A probe takes a failed open as a missing file, a file that may not be written among them;
// only running out of descriptors stops, since a run would then end with 0 at a file that is
// there.
bool probeFound(int code, std::string_view dosPath) {
    if (code == errorCode::tooManyOpenFiles) check(code, {"open", dosPath});
    return code == 0;
}

bool openProbe(std::string_view dosPath, pc::DosFile& file) {
    return probeFound(pc::dosOpenExisting(dosPath, file), dosPath);
}

void openFile(pc::DosFile& file, const Place& place) {
    check(pc::dosOpenExisting(place.path, file), place);
}

void createFile(pc::DosFile& file, const Place& place, pc::Earlier earlier) {
    check(pc::dosCreate(place.path, file, earlier), place);
}

void closeFile(pc::DosFile& file, const Place& place) {
    check(pc::dosClose(file), place);
}

void writeAll(pc::DosFile& file, std::span<const pc::WritePart> parts, const Place& place) {
    std::size_t written = 0;
    check(pc::dosWriteParts(file, parts, written), place);  // a short write fails with 101
}

// A read without a count: fewer bytes than asked stop the program.
void readAll(pc::DosFile& file, std::uint8_t* bytes, std::size_t count, const Place& place) {
    std::size_t got = 0;
    const int code = pc::dosRead(file, bytes, count, got);
    check(code == 0 && got < count ? errorCode::shortRead : code, place);
}

// A read with a count: a short file shows in the count, only a read error stops.
void readCounted(pc::DosFile& file, std::uint8_t* bytes, std::uint16_t count,
                 std::uint16_t& bytesRead, const Place& place) {
    std::size_t got = 0;
    check(pc::dosRead(file, bytes, count, got), place);
    bytesRead = static_cast<std::uint16_t>(got);
}

void appendSequenceText(std::string& text, long number) {
    char digits[std::numeric_limits<long>::digits10 + 3];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    if (end - digits == 1) text += '0';
    text.append(digits, end);
}

std::string bmpName(std::string_view name) {
    return nameOfKind(name, PictureKind::singlePicture);
}

// The probes open as the file's use will: to read it, or to replace it.
bool probeOpens(std::string_view name, int (*open)(std::string_view, pc::DosFile&)) {
    const std::string path = picturePath(name);
    const Place place{"fileExists", path};
    pc::DosFile file;
    if (!probeFound(open(place.path, file), place.path)) return false;
    closeFile(file, place);
    return true;
}

// Whether no file of the name is there at all, as opposed to one that cannot be opened: only
// such a number may be passed over for the dither series it holds.
bool fileMissing(std::string_view name) {
    const std::string path = picturePath(name);
    const Place place{"fileExists", path};
    pc::DosFile file;
    const int code = pc::dosOpenExisting(place.path, file);
    if (code == 0) closeFile(file, place);
    if (code == errorCode::tooManyOpenFiles) check(code, {"open", place.path});
    return code == errorCode::fileNotFound || code == errorCode::pathNotFound;
}

// Frame i goes to the buffer strideBytes after frame i - 1; bytesRead keeps the count of frame i
// alone, so a caller learns whether the file held every frame. The frames are read with one
// call: the file's bytes fall where frame by frame reads would put them, straight into the
// buffers where they lie one after the other as in the file.
bool readFramesAt(const Place& place, std::uint8_t* buffers, std::size_t strideBytes,
                  std::uint16_t& bytesRead, bool halfFrame, int frameCount) {
    if (frameCount < 1 || frameCount > largestFrameCount) check(errorCode::outOfRange, place);
    bytesRead = 0;
    pc::DosFile file;
    if (!openProbe(place.path, file)) return false;
    const std::size_t size = frameSize(halfFrame);
    const std::size_t count = size * static_cast<std::size_t>(frameCount);
    std::size_t got = 0;
    if (strideBytes == size) {
        check(pc::dosRead(file, buffers, count, got), place);
    } else {
        alignas(16) std::uint8_t packed[largestFrameCount * frameBufferSize];
        check(pc::dosRead(file, packed, count, got), place);
        for (std::size_t at = 0; at < got; at += size) {
            std::memcpy(buffers + at / size * strideBytes, packed + at, std::min(size, got - at));
        }
    }
    const std::size_t before = size * static_cast<std::size_t>(frameCount - 1);
    bytesRead = static_cast<std::uint16_t>(got > before ? got - before : 0);
    closeFile(file, place);
    return true;
}

}  // namespace

std::string picturePath(std::string_view name) {
    return std::string(pictureDirectory) + std::string(name);
}

std::string sequenceText(long number) {
    std::string text;
    appendSequenceText(text, number);
    return text;
}

RunPath::RunPath(std::string_view name, PictureKind kind)
    : path_(picturePath(name)), numberAt_(path_.size()), extension_(extensionOf(kind)) {}

const std::string& RunPath::of(long number) {
    path_.resize(numberAt_);
    appendSequenceText(path_, number);
    path_ += extension_;
    return path_;
}

bool fileExists(std::string_view name) {
    return probeOpens(name, pc::dosOpenExisting);
}

bool replaceableFileExists(std::string_view name) {
    return probeOpens(name, pc::dosOpenToWrite);
}

bool isDitherGap(std::string_view numberedName, PictureKind runKind) {
    return fileExists(nameOfKind(numberedName, PictureKind::ditherSeries)) &&
           fileMissing(nameOfKind(numberedName, runKind));
}

long firstInRun(std::string_view name, PictureKind runKind, long number) {
    const auto numbered = [name](long n) { return std::string(name) + sequenceText(n); };
    const bool found = nextInRun(
        number, [&](long n) { return !fileMissing(nameOfKind(numbered(n), runKind)); },
        [&](long n) { return isDitherGap(numbered(n), runKind); });
    return found ? number : -1;
}

void readFrames(std::string_view name, std::uint8_t* buffers, std::uint16_t& bytesRead,
                bool halfFrame, int frameCount) {
    readFramesFound(name, buffers, bytesRead, halfFrame, frameCount);
}

bool readFramesFound(std::string_view name, std::uint8_t* buffers, std::uint16_t& bytesRead,
                     bool halfFrame, int frameCount) {
    const std::string path = picturePath(name);
    return readFramesAt({"readFrames", path}, buffers, frameBufferSize, bytesRead, halfFrame,
                        frameCount);
}

void readFilmFrame(std::string_view dosPath, std::uint8_t* planes, std::uint16_t& bytesRead,
                   bool halfFrame) {
    readFramesAt({"readFrames", dosPath}, planes, frameSize(halfFrame), bytesRead, halfFrame,
                 kindRow(PictureKind::filmFrame).frameSizes);
}

void writeFrame(const std::uint8_t* frame, pc::DosFile& file, bool halfFrame) {
    writeFrames(frame, 1, file, halfFrame);
}

void writeFrames(const std::uint8_t* frames, int frameCount, pc::DosFile& file, bool halfFrame) {
    const Place place = placeOf("writeFrame", file);
    if (frameCount < 1 || frameCount > largestFrameCount) check(errorCode::outOfRange, place);
    pc::WritePart parts[largestFrameCount];
    for (int i = 0; i < frameCount; ++i)
        parts[i] = {frames + i * frameBufferSize, frameSize(halfFrame)};
    writeAll(file, {parts, static_cast<std::size_t>(frameCount)}, place);
}

void storePicture(const std::uint8_t* frame, std::string_view name, bool halfFrame,
                  pc::Earlier earlier) {
    const std::string path = picturePath(bmpName(name));
    const Place place{"storePicture", path};
    pc::DosFile file;
    createFile(file, place, earlier);
    const auto& header = monoBmpHeader(halfFrame);
    const pc::WritePart parts[] = {{header.data(), header.size()}, {frame, frameSize(halfFrame)}};
    writeAll(file, parts, place);
    closeFile(file, place);
    showStatus(std::string(name));
}

void readPicture(std::string_view name, std::uint8_t* frame, std::uint16_t& bytesRead,
                 bool halfFrame) {
    const std::string path = picturePath(bmpName(name));
    const Place place{"readPicture", path};
    bytesRead = 0;
    pc::DosFile file;
    if (!openProbe(place.path, file)) return;
    std::uint8_t header[monoHeaderSize];  // not examined
    readCounted(file, header, monoHeaderSize, bytesRead, place);
    readCounted(file, frame, frameSize(halfFrame), bytesRead, place);
    closeFile(file, place);
}

void readBmpHeader(std::string_view name, std::uint8_t* header) {
    const std::string path = picturePath(bmpName(name));
    const Place place{"readBmpHeader", path};
    pc::DosFile file;
    openFile(file, place);
    readAll(file, header, colourHeaderSize, place);
    closeFile(file, place);
}

void createChecked(std::string_view name, pc::DosFile& file, pc::Earlier earlier) {
    const std::string path = picturePath(name);
    createFile(file, {"create", path}, earlier);
}

void openChecked(std::string_view name, pc::DosFile& file) {
    const std::string path = picturePath(name);
    openFile(file, {"open", path});
}

std::uint32_t fileSizeChecked(pc::DosFile& file) {
    std::uint32_t sizeBytes = 0;
    check(pc::dosFileSize(file, sizeBytes), placeOf("fileSize", file));
    return sizeBytes;
}

void writeChecked(pc::DosFile& file, std::span<const pc::WritePart> parts) {
    writeAll(file, parts, placeOf("write", file));
}

void closeChecked(pc::DosFile& file) {
    closeFile(file, placeOf("close", file));
}
