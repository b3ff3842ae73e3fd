/*
 * Converts between Pixels and PNG files with libpng's simplified API, which reports failure by its
 * return value and a message in the image struct.
 */
#include "engine/platform/png.h"

#include <png.h>

namespace engine {

bool write_png(const std::filesystem::path& file, const Pixels& picture, std::string& error) {
    // libpng is given no buffer length, so a size that disagrees with the dimensions must be
    // stopped here or it would read past the end.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != std::size_t(picture.width) * std::size_t(picture.height) * 4) {
        error = "PNG " + file.string() + ": the picture is empty or its size does not match its bytes";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGBA;
    // The zero row stride means tightly packed rows, as Pixels keeps them.
    if (!png_image_write_to_file(&image, file.c_str(), 0, picture.rgba.data(), 0, nullptr)) {
        error = "PNG " + file.string() + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

std::optional<Pixels> read_png(const std::filesystem::path& file, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        error = "PNG " + file.string() + ": " + image.message;
        return std::nullopt;
    }
    // The dimensions are known once the header is read. The format must be set before
    // PNG_IMAGE_SIZE, which depends on it, and it makes libpng convert grey or palette files to
    // four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    Pixels picture{int(image.width), int(image.height), {}};
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        error = "PNG " + file.string() + ": " + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

}  // namespace engine
