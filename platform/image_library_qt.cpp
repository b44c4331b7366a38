/*
 * Implements the image library on Qt. Each JPEG, PNG or BMP entry point hands its bytes to a
 * QImageReader locked to one format, and DecodeFrom then checks the size, converts the picture to
 * ARGB32 and copies it into a LibraryImage. File forms read the file through ReadImageFileBytes
 * first and then take the same path as the memory forms. GIF pictures bypass Qt and go to the
 * caller's decoder, whose output DecodeGif checks. Guarded wraps every entry point, and results
 * are built in locals and moved into the caller's image only on success.
 */
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <utility>

#include "platform/file_system.h"
#include "platform/image_library.h"

namespace platform {

namespace {

constexpr std::int16_t Success = 1;
constexpr std::int16_t Failure = 0;

// Decodes the picture the reader is on into image.
bool DecodeFrom(QImageReader& reader, LibraryImage& image) {
    // The header's size is checked before read(), so a picture that claims too many pixels is
    // refused before its pixels are allocated; the product is taken in long long because 70000 x
    // 70000 overflows int.
    const QSize announced = reader.size();
    if (announced.isValid() &&
        static_cast<long long>(announced.width()) * announced.height() > MaxLibraryPixels)
        return false;
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull()) return false;
    // The size is checked again because a header may give no size at all. 8192 x 8192 is exactly
    // 67108864, which equals MaxLibraryPixels and passes; 8193 x 8192 fails.
    if (static_cast<long long>(decoded.width()) * decoded.height() > MaxLibraryPixels) return false;
    // Format_ARGB32 holds each pixel as one 32-bit 0xAARRGGBB value, the layout LibraryImage uses,
    // so rows can be copied as whole words.
    decoded = decoded.convertToFormat(QImage::Format_ARGB32);
    if (decoded.isNull()) return false;

    LibraryImage result;
    result.width = decoded.width();
    result.height = decoded.height();
    result.pixels.resize(static_cast<std::size_t>(result.width) * result.height);
    for (int y = 0; y < result.height; ++y) {
        // Rows are copied one at a time through constScanLine rather than as one block, so the
        // copy does not depend on how QImage spaces its rows.
        const auto* line = reinterpret_cast<const std::uint32_t*>(decoded.constScanLine(y));
        std::copy(line, line + result.width,
                  result.pixels.begin() + static_cast<std::ptrdiff_t>(y) * result.width);
    }
    image = std::move(result);
    return true;
}

// Runs use on Qt's reader for exactly this format (no guessing from the content) over the
// data; false when the data cannot be read at all.
template <typename Use>
bool WithReader(const std::uint8_t* data, std::size_t size, const char* format, Use use) {
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(MaxLibraryFileBytes))
        return false;
    // fromRawData shares the caller's memory instead of copying it. This works because bytes,
    // buffer and reader all go out of scope before WithReader returns.
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return false;
    QImageReader reader(&buffer, format);
    // With both detections off, a PNG handed to rjpgstream fails instead of being decoded by the
    // PNG plugin.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    return use(reader);
}

// Decodes with Qt's reader for exactly this format.
bool DecodeWithReader(const std::uint8_t* data, std::size_t size, const char* format,
                      LibraryImage& image) {
    return WithReader(data, size, format,
                      [&image](QImageReader& reader) { return DecodeFrom(reader, image); });
}

// Turns the decoder's bool into Success or Failure, and any exception, such as a failed
// allocation, into Failure.
std::int16_t Guarded(const std::function<bool()>& decode) {
    try {
        return decode() ? Success : Failure;
    } catch (...) {
        return Failure;
    }
}

std::int16_t StreamForm(const std::uint8_t* data, std::size_t size, const char* format,
                        LibraryImage& image) {
    return Guarded([&] { return DecodeWithReader(data, size, format, image); });
}

std::int16_t FileForm(const std::string& fileName, const char* format, LibraryImage& image) {
    return Guarded([&] {
        std::string bytes;
        return ReadImageFileBytes(fileName, bytes) &&
               DecodeWithReader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                format, image);
    });
}

// The decoder fills a scratch picture, so a failing decoder never touches the caller's.
bool DecodeGif(const std::uint8_t* data, std::size_t size, LibraryImage& image,
               const StillGifDecoder& lzw) {
    if (data == nullptr || size == 0 || !lzw) return false;
    LibraryImage decoded;
    if (!lzw(data, size, decoded)) return false;
    // The decoder's picture is accepted only if it is non-empty, within MaxLibraryPixels and holds
    // exactly width x height pixels; a 10 x 10 picture with 99 pixels is refused.
    if (decoded.width <= 0 || decoded.height <= 0 ||
        static_cast<long long>(decoded.width) * decoded.height > MaxLibraryPixels ||
        decoded.pixels.size() != static_cast<std::size_t>(decoded.width) * decoded.height)
        return false;
    image = std::move(decoded);
    return true;
}

}  // namespace

bool ReadImageFileBytes(const std::string& fileName, std::string& bytes) {
    // A regular file only, checked on the file opened (a FIFO or a device never gets read).
    return ReadRegularFile(fileName, bytes, static_cast<std::size_t>(MaxLibraryFileBytes));
}

bool ClaimedImageSize(const std::uint8_t* data, std::size_t size, const char* format, int& width,
                      int& height) {
    try {
        return WithReader(data, size, format, [&](QImageReader& reader) {
            // size() reads only the header; width and height keep their old values when it gives
            // no valid size.
            const QSize claimed = reader.size();
            if (!claimed.isValid()) return false;
            width = claimed.width();
            height = claimed.height();
            return true;
        });
    } catch (...) {
        return false;
    }
}

std::int16_t rjpg(const std::string& fileName, LibraryImage& image) {
    return FileForm(fileName, "jpeg", image);
}
std::int16_t rpng(const std::string& fileName, LibraryImage& image) {
    return FileForm(fileName, "png", image);
}
std::int16_t rbmp(const std::string& fileName, LibraryImage& image) {
    return FileForm(fileName, "bmp", image);
}
std::int16_t rgif(const std::string& fileName, LibraryImage& image, const StillGifDecoder& lzw) {
    return Guarded([&] {
        std::string bytes;
        return ReadImageFileBytes(fileName, bytes) &&
               DecodeGif(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image,
                         lzw);
    });
}

std::int16_t rjpgstream(const std::uint8_t* data, std::size_t size, LibraryImage& image) {
    return StreamForm(data, size, "jpeg", image);
}
std::int16_t rpngstream(const std::uint8_t* data, std::size_t size, LibraryImage& image) {
    return StreamForm(data, size, "png", image);
}
std::int16_t rbmpstream(const std::uint8_t* data, std::size_t size, LibraryImage& image) {
    return StreamForm(data, size, "bmp", image);
}
std::int16_t rgifstream(const std::uint8_t* data, std::size_t size, LibraryImage& image,
                        const StillGifDecoder& lzw) {
    return Guarded([&] { return DecodeGif(data, size, image, lzw); });
}

}  // namespace platform
