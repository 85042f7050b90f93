// Keeps the evidence of a frame that would have taken the decoder outside its buffers.
#include "codec/front/crash_dump.h"

#include <algorithm>
#include <string_view>

#include "platform/debugger.h"
#include "platform/private_file.h"

namespace Vellumcore::ZEM {
namespace {

constexpr size_t max_picture_bytes = 720 * 480 * 2;

void write_text(const platform::private_file& file, std::string_view text) {
    file.write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void dump_frame(std::span<const uint8_t> frame) {
    const platform::private_file file("KVX_Crash_Input");
    if (!file.is_open()) return;
    if (!frame.data()) return write_text(file, "Could Not Read Input Memory.\n");
    file.write(frame);
}

void dump_picture(const KvxTargetPicture& picture, KvxColorSpace color_space, size_t width, int lines) {
    const platform::private_file file("KVX_Crash_Output");
    if (!file.is_open()) return;
    if (!picture.has_planes_of(color_space)) return write_text(file, "Could Not Read Outputput Memory.\n");

    // Line by line, because whatever lies between the lines is not the picture's.
    size_t room = max_picture_bytes;
    const auto write_plane = [&](KvxPlane<uint8_t> plane, size_t line_bytes, int plane_lines) {
        for (int y = 0; y < plane_lines && room != 0; ++y) {
            const size_t bytes = std::min(line_bytes, room);
            file.write({plane.line(y), bytes});
            room -= bytes;
        }
    };
    const KvxColorSpaceTraits& traits = KvxTraitsOf(color_space);
    write_plane(picture.first, width * traits.bytes_per_pixel, lines);
    // A last odd line has no line of half-height chroma that a caller must provide.
    write_plane(picture.second, width * traits.second_bytes_per_pixel,
                KvxSecondPlaneLines(color_space, traits.second_half_height ? lines & ~1 : lines));
}

}  // namespace

void KvxWriteCrashDump(std::span<const uint8_t> frame, const KvxTargetPicture& picture, KvxColorSpace color_space,
                       int width, int lines) {
    platform::debugger_print("ExceptCatch: Called\n");
    dump_frame(frame);
    dump_picture(picture, color_space, width, lines);
}

}  // namespace Vellumcore::ZEM
