// Takes a picture from the application's memory to the receivers: conversion, the two codings side by side, delivery.
#pragma once

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>

#include "send/async_completion.h"
#include "send/connection_list.h"
#include "send/derived_pictures.h"
#include "send/encoder_slot.h"
#include "send/job_thread.h"
#include "send/listener_list.h"
#include "send/plugin_link.h"

namespace Vellumcore::ZEM {

// The pictures given to it are codable. Destroying it finishes those that are queued.
class video_pipeline {
public:
    using stream_choice = std::array<bool, stream_count>;

    video_pipeline(connection_list& connections, plugin_link& plugins, listener_list& listeners);

    // Codes both streams, an interleaved frame as its two fields. Without a completion it returns when the coders and
    // the plug-ins are done. With one, an RGB picture completes as soon as it has been converted.
    void send(const video_frame_desc& picture, std::string_view metadata, pending_completion completion);

    // Queues the picture as it is for one stream or both, behind any that are waiting. It is kept for the listener
    // unless the key is 0.
    void queue(const video_frame_desc& picture, stream_choice streams, uintptr_t listener_key,
               pending_completion completion);

    size_t waiting_jobs(stream_index stream) const { return workers_[stream].waiting(); }
    void release_encoder(stream_index stream) { slots_[stream].release_encoder(); }

private:
    struct shared_frame;
    class compress_job;
    using compression_worker = job_thread<std::shared_ptr<compress_job>>;

    std::shared_ptr<shared_frame> make_frame(const video_frame_desc& picture, std::string_view metadata);
    void start_job(const std::shared_ptr<shared_frame>& frame, const video_frame_desc& picture,
                   std::string_view metadata, bool synchronous);
    void wait_for_jobs();

    void encode_preview(compress_job& job);
    void encode_full(compress_job& job);
    void encode(compress_job& job, stream_index stream, const derived_picture& picture);
    void on_video_compressed(compress_job& job);

    connection_list& connections_;
    plugin_link& plugins_;
    listener_list& listeners_;
    buffer_pool converted_pictures_;
    preview_maker preview_maker_;  // The preview worker's alone.
    std::array<encoder_slot, stream_count> slots_{encoder_slot(preview_stream), encoder_slot(full_stream)};

    std::mutex submit_mutex_;  // Makes jobs reach both workers in one order.

    std::mutex jobs_mutex_;
    std::condition_variable jobs_done_;
    size_t live_jobs_ = 0;

    std::array<compression_worker, stream_count> workers_;
};

}  // namespace Vellumcore::ZEM
