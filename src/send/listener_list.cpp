// Describes kept pictures from their messages.
#include "send/listener_list.h"

namespace Vellumcore::ZEM {
namespace {

void describe(const std::shared_ptr<msg>& message, listener_frame* out) {
    if (!message || out == nullptr) return;
    const zem_send::video_header header = video_header_of(*message);
    *out = {.fourcc = header.fourcc,
            .timecode = header.timecode,
            .width = header.width,
            .height = header.height,
            .aspect = header.aspect,
            .rate_n = header.rate_n,
            .rate_d = header.rate_d,
            .field_mode = static_cast<field_kind>(header.field_mode),
            .data = payload_of(*message).bytes()};
}

}  // namespace

void listener_list::keep(const coded_picture& picture, uintptr_t listener_key) {
    if (!listener_ || (!picture[preview_stream] && !picture[full_stream])) return;
    std::unique_lock lock(mutex_);
    const uintptr_t entry = ++last_entry_;
    entries_.emplace(entry, picture);
    lock.unlock();
    listener_(entry, listener_key);
}

bool listener_list::get(uintptr_t entry, listener_frame* full, listener_frame* preview) const {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(entry);
    if (found == entries_.end() || (full == nullptr && preview == nullptr)) return false;
    describe(found->second[full_stream], full);
    describe(found->second[preview_stream], preview);
    return true;
}

void listener_list::release(uintptr_t entry) {
    const std::lock_guard lock(mutex_);
    entries_.erase(entry);
}

}  // namespace Vellumcore::ZEM
