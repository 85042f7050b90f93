// Frames and jobs are shared by their users, and each does its last duty when the last user lets go of it. A job then
// delivers its messages, and a frame reports its completion. No failure in between can leave either undone.
#include "send/video_pipeline.h"

#include <string>
#include <utility>

#include "core/c_interface.h"

namespace Vellumcore::ZEM {

// One submission. Its jobs hold it, and so does each plug-in that is lent one of its pictures.
struct video_pipeline::shared_frame {
    pending_completion completion;
    derived_picture picture;
    std::string metadata;
};

// One frame or field on its way through the coders. The workers are first in, first out, and let go of each job before
// they take the next, so pictures are delivered in order.
class video_pipeline::compress_job {
public:
    compress_job(video_pipeline& owner, std::shared_ptr<const shared_frame> source, const video_frame_desc& part,
                 std::string_view text)
        : frame(std::move(source)), picture(part), metadata(text), owner_(owner) {
        const std::lock_guard lock(owner_.jobs_mutex_);
        ++owner_.live_jobs_;
    }

    compress_job(const compress_job&) = delete;
    compress_job& operator=(const compress_job&) = delete;

    ~compress_job() {
        guarded([this] { owner_.on_video_compressed(*this); });
        const std::lock_guard lock(owner_.jobs_mutex_);
        --owner_.live_jobs_;
        owner_.jobs_done_.notify_all();
    }

    const std::shared_ptr<const shared_frame> frame;
    const video_frame_desc picture;
    const std::string_view metadata;  // Lies in the frame.
    uintptr_t listener_key = 0;
    bool preview_skipped = false;
    coded_picture coded;

private:
    video_pipeline& owner_;
};

video_pipeline::video_pipeline(connection_list& connections, plugin_link& plugins, listener_list& listeners)
    : connections_(connections),
      plugins_(plugins),
      listeners_(listeners),
      workers_{compression_worker("zems|preview", [this](const auto& job) { encode_preview(*job); }),
               compression_worker("zems|full", [this](const auto& job) { encode_full(*job); })} {}

void video_pipeline::send(const video_frame_desc& picture, std::string_view metadata, pending_completion completion) {
    const bool synchronous = !completion;
    ZEM_send_async_completion_event done;  // Waits as it goes out of scope, after the frame and the lock.
    const auto frame = make_frame(picture, metadata);
    if (picture.is_rgb()) completion.reset();
    frame->completion = synchronous ? done.begin() : std::move(completion);

    const std::lock_guard lock(submit_mutex_);
    // A picture that completed early must not pile up behind others, nor be overtaken by one coded on this thread.
    wait_for_jobs();
    const video_frame_desc& whole = frame->picture.desc;
    if (whole.field_mode != field_kind::interleaved) return start_job(frame, whole, frame->metadata, synchronous);
    start_job(frame, whole.field(field_kind::first), frame->metadata, synchronous);
    start_job(frame, whole.field(field_kind::second), {}, synchronous);
}

void video_pipeline::queue(const video_frame_desc& picture, stream_choice streams, uintptr_t listener_key,
                           pending_completion completion) {
    const auto frame = make_frame(picture, {});
    frame->completion = std::move(completion);

    const std::lock_guard lock(submit_mutex_);
    auto job = std::make_shared<compress_job>(*this, frame, frame->picture.desc, std::string_view());
    job->listener_key = listener_key;
    // This thread keeps no share, so the listener is never called under the lock.
    if (streams[preview_stream] && streams[full_stream]) workers_[preview_stream].push(job);
    workers_[streams[full_stream] ? full_stream : preview_stream].push(std::move(job));
}

std::shared_ptr<video_pipeline::shared_frame> video_pipeline::make_frame(const video_frame_desc& picture,
                                                                         std::string_view metadata) {
    auto frame = std::make_shared<shared_frame>();
    frame->metadata = metadata;
    // An opaque field between others with alpha would make both encoders start afresh.
    const bool keep_alpha = picture.layout == pixel_layout::bgra && picture.field_mode != field_kind::progressive &&
                            (slots_[preview_stream].encoding_alpha() || slots_[full_stream].encoding_alpha());
    // An interleaved frame is converted whole, so that its fields have alpha or not together: a receiver drops a second
    // field whose alpha is not that of the first.
    frame->picture = picture.is_rgb() ? convert_to_uyvy_frame(picture, keep_alpha, converted_pictures_)
                                      : derived_picture{picture, nullptr};
    return frame;
}

void video_pipeline::start_job(const std::shared_ptr<shared_frame>& frame, const video_frame_desc& picture,
                               std::string_view metadata, bool synchronous) {
    auto job = std::make_shared<compress_job>(*this, frame, picture, metadata);
    workers_[preview_stream].push(job);
    if (synchronous) {
        encode_full(*job);
    } else {
        workers_[full_stream].push(std::move(job));
    }
}

void video_pipeline::wait_for_jobs() {
    std::unique_lock lock(jobs_mutex_);
    jobs_done_.wait(lock, [this] { return live_jobs_ == 0; });
}

void video_pipeline::encode_preview(compress_job& job) {
    const auto preview = preview_maker_.make_preview_frame(job.picture, std::chrono::steady_clock::now());
    job.preview_skipped = !preview;
    if (preview) encode(job, preview_stream, *preview);
}

void video_pipeline::encode_full(compress_job& job) {
    encode(job, full_stream, {job.picture, nullptr});
}

void video_pipeline::encode(compress_job& job, stream_index stream, const derived_picture& picture) {
    plugins_.send_video(stream, picture, job.metadata, job.frame);
    job.coded[stream] = slots_[stream].encode_video(picture.desc, job.metadata, connections_.is_legacy());
}

void video_pipeline::on_video_compressed(compress_job& job) {
    connections_.deliver(job.coded);
    if (job.listener_key == 0) return;
    if (job.preview_skipped) job.coded[preview_stream] = connections_.latest_picture(preview_stream);
    listeners_.keep(job.coded, job.listener_key);
}

}  // namespace Vellumcore::ZEM
