// The interface between ZEM and its plug-ins, and the manual for writing one.
//
// A plug-in is a dynamic library that adds a way of carrying sources. It may do any of three things: list sources for
// finders, feed the receivers that connect to them, and take the frames of the process's senders.
//
// Installing
// ----------
// ZEM reads one file, the first time it is used in a process, and never again:
//
//     %AllUsersProfile%\Quorix\ZEM\zem-plugins.v1.json     (Windows)
//     $AllUsersProfile/Quorix/ZEM/zem-plugins.v1.json      (Linux; no plug-ins while the variable is unset)
//
//     {
//         "ZEM_MAJOR_VERSION": 1,
//         "ZEM_MINOR_VERSION": 0,
//         "Plugins": {
//             "any name": {"Enabled": true, "dll_x64": "/opt/example/example_plugin.so"}
//         },
//         "Sources": {
//             "any name": {"Enabled": true, "Name": "STUDIO (Camera 1)", "IP": "192.0.2.7:5961"}
//         }
//     }
//
// The file is strict JSON in UTF-8. Unless both versions are 32-bit integers (of any value) and "Plugins" is an object,
// all of it is ignored. "dll_x64" is an absolute path. "Sources" is optional and names sources that every finder lists.
// Only "Enabled": false turns an entry off. An entry that is incomplete or does not load is skipped in silence.
//
// Who may install
// ---------------
// The file and each library that it names run code in every process of every user, services included, so ZEM reads
// or loads them only if nobody but the machine's administrators and the process's own user can have changed them. What
// fails is skipped, with one log line (tag "ZEMP") that says why.
//
// - Linux: the file, the library and every folder above each of them are owned by root or by the process's user, and
//   writable by nobody else. A folder with the sticky bit, such as /tmp, may be writable by others; what lies in it
//   must still pass. The group may write only when the owner is its one member, whether as the users whose primary
//   group it is or as those that it lists, like the private group that most systems give each user. The library is
//   loaded by its path without links. So an administrator installs as root:
//       install -d -m 755 "$AllUsersProfile/Quorix/ZEM" /opt/example
//       install -m 644 zem-plugins.v1.json "$AllUsersProfile/Quorix/ZEM/"
//       install -m 755 example_plugin.so /opt/example/
// - Windows: the file and the library are owned by SYSTEM, Administrators, TrustedInstaller or the process's user,
//   and their access lists let nobody else write, delete, or change their permissions or owner: Users, Authenticated
//   Users and Everyone may only read and run them. Each library's own folder, where Windows looks first for the
//   libraries that it needs, is owned as they are and lets nobody else add a file, delete one, or change its
//   permissions or owner; adding a folder is allowed. An administrator installs from an elevated prompt, which makes
//   Administrators the owner; what %ProgramData% hands down to files allows users no more, but a folder made there
//   lets users add files, so libraries go elsewhere, such as under Program Files, or in a folder whose access list is
//   narrowed. A plug-in file that an ordinary user wrote under %ProgramData% is that user's own, and every other
//   user's processes skip it. An empty AllUsersProfile means no plug-ins.
//
// Rules for every plug-in
// -----------------------
// - It exports p_zem_plugin_v1(); see the end of this file. Once accepted, it stays loaded until the process ends.
// - No object is ever deleted through one of these interfaces, and neither side frees the other's memory.
// - No exception may leave a call.
// - Texts are UTF-8 and end in a NUL. Timecodes and timestamps count units of 100 ns.
// - A FourCC holds its first character in its lowest byte.
// - ZEM makes no call at process exit: receivers and senders that the application left open are not destroyed.
//
// The layout of everything here is frozen. The interfaces have no virtual destructors, overloads or data, and pass no
// record by value, so each is a pointer to a table of functions in the order written, whichever compiler built it.
#pragma once

#include <cstdint>

#include "zem/zem.h"

namespace Vellumcore::ZEM {

// ---------------------------------------------------------------------------------------------------------------------
// Receiving: what a plug-in hands to a receiver

// Describes one received picture.
struct recv_video_info {
    uint32_t payload_size = 0;  // Bytes of the picture as it travelled.
    uint32_t fourcc = 0;        // The format in which it travelled.
    int32_t width = 0;
    int32_t height = 0;  // Rows of the picture carried, so of one field for frame formats 1 and 2.
    bool has_alpha = false;
    int32_t rate_n = 0;  // Frames per second are rate_n / rate_d.
    int32_t rate_d = 0;
    float aspect = 0;          // The whole picture's width over its height.
    int32_t frame_format = 0;  // 0 progressive, 1 first field, 2 second field, 3 both fields interleaved.
    int64_t timecode = 0;
    int64_t timestamp = INT64_MAX;   // When the sender submitted the frame; INT64_MAX when unknown.
    uint32_t priority = 0;           // 1 for the full-quality stream, 0 for the preview stream.
    int64_t quality_timestamp = 0;   // The sender's echo of the receiver's last quality request.
    const char* metadata = nullptr;  // The frame's XML, or null. It need only last as long as the call.
};

// Describes one received audio buffer.
struct recv_audio_info {
    uint32_t payload_size = 0;  // Bytes of the audio as it travelled.
    uint32_t fourcc = 0;        // The format in which it travelled: "sowt" or "fowt" on the network.
    int32_t samples = 0;        // Per channel.
    int32_t channels = 0;
    int32_t sample_rate = 0;  // In Hz.
    int64_t timecode = 0;
    int64_t timestamp = INT64_MAX;   // As for video.
    const char* metadata = nullptr;  // As for video.
};

// Describes one received XML text.
struct recv_metadata_info {
    int32_t length = 0;  // Bytes, counting the NUL.
    int64_t timecode = 0;
};

// The receiver's side of a connection. Each frame takes three steps:
//
//  1. Call alloc_video, alloc_audio or alloc_metadata with the frame's description. If the token that it returns or
//     `*data` is null, the frame is refused: drop it and make no other call for it.
//  2. Write the frame to `*data`, in the layout that `*fourcc` and `*stride` ask for.
//  3. Call on_video, on_audio or on_metadata with the token and the same description. From then on the memory is the
//     receiver's. If the frame could not be written, set `failed`: the memory is released and nothing is delivered.
//
// Any thread may call, but only one at a time, and each frame is finished before the next begins.
struct ZEM_recv_callbacks {
    // `*stride` is the distance between rows in bytes. `*fourcc` is one of "UYVY", "UYVA", "YUY2", "VYUY", "AYUV",
    // "BGRA" and "RGB ". ZEM's receivers ask for "UYVY", or for "UYVA" (the same, followed by a plane of 8-bit alpha
    // with half the stride) when the picture has alpha. That plane starts at `*data` + `*stride` x height, except for a
    // second field whose stride is at least 4 x width: it is being woven into its frame, and its alpha starts a quarter
    // of the stride earlier.
    virtual void* alloc_video(const recv_video_info* info, uint32_t* fourcc, uint32_t* stride, void** data) = 0;

    // `*stride` is the distance between channels in bytes. `*fourcc` is one of "PCMp", "FLTp" and "sowt". ZEM's
    // receivers ask for "FLTp", planar 32-bit float.
    virtual void* alloc_audio(const recv_audio_info* info, uint32_t* fourcc, uint32_t* stride, void** data) = 0;

    // `*data` has room for `info->length` bytes. Copy the text with its NUL.
    virtual void* alloc_metadata(const recv_metadata_info* info, char** data) = 0;

    virtual void on_video(void* token, bool failed, const recv_video_info* info) = 0;
    virtual void on_audio(void* token, bool failed, const recv_audio_info* info) = 0;
    virtual void on_metadata(void* token, bool failed, const recv_metadata_info* info) = 0;

    // Reports that the source has been reached, or lost. Repeating a state does no harm.
    virtual void on_connection_changed(bool connected) = 0;

protected:
    ~ZEM_recv_callbacks() = default;
};

// A request to receive from a source. An application's receiver makes one for audio and metadata and, if it wants
// pictures, another for video; each says what it wants through plugin_recv_instance::send_metadata.
struct recv_connect_settings {
    const char* name = nullptr;     // The source's name, as it was listed.
    const char* address = nullptr;  // Its address, as it was listed.
    ZEM_recv_callbacks* callbacks = nullptr;
    uint32_t port_class = 0;  // 0 for a video connection; 0 or 1 for an audio and metadata connection.
    uint32_t reserved = 0;
};

// A plug-in's side of a connection.
struct plugin_recv_instance {
    // Carries one XML element towards the source: tally, the streams wanted, or the application's own metadata. The
    // timecode is 0 when there is none. The text lasts as long as the call. Several threads may call at once.
    virtual void send_metadata(const char* text, int64_t timecode) = 0;

protected:
    ~plugin_recv_instance() = default;
};

// ---------------------------------------------------------------------------------------------------------------------
// Sending: what a sender hands to a plug-in

// One picture, in 8-bit UYVY.
struct plugin_video_frame {
    static constexpr uint32_t preview_stream = 0;  // Scaled to at most 640 pixels a side.
    static constexpr uint32_t full_stream = 1;

    uint32_t size = sizeof(plugin_video_frame);
    uint32_t fourcc = 0;     // "UYVY", or "UYVA" when there is an alpha plane.
    int32_t field_mode = 0;  // 0 progressive, 1 first field, 2 second field, 3 both fields interleaved.
    uint32_t stream = preview_stream;
    const uint8_t* data = nullptr;
    int32_t stride = 0;              // Bytes from row to row.
    const uint8_t* alpha = nullptr;  // One byte a pixel; for "UYVA" only.
    int32_t alpha_stride = 0;
    int32_t width = 0;
    int32_t height = 0;  // Rows of this picture, so of one field for field modes 1 and 2.
    int32_t rate_n = 0;  // Frames per second are rate_n / rate_d.
    int32_t rate_d = 0;
    float aspect = 0;  // The whole picture's width over its height.
    int64_t timecode = 0;
    const char* metadata = nullptr;  // The frame's XML, or null.
};

// One audio buffer, in planar 32-bit float.
struct plugin_audio_frame {
    uint32_t size = sizeof(plugin_audio_frame);
    uint32_t fourcc = 0x50544C46;  // "FLTP"
    const float* data = nullptr;   // The first channel.
    int32_t channel_stride = 0;    // Bytes from channel to channel.
    int32_t channels = 0;
    int32_t samples = 0;      // Per channel.
    int32_t sample_rate = 0;  // In Hz.
    int64_t timecode = 0;
    const char* metadata = nullptr;  // The buffer's XML, or null.
};

// One XML text, on its way to a plug-in or from it.
struct plugin_metadata_frame {
    uint32_t size = sizeof(plugin_metadata_frame);
    uint32_t fourcc = 0x204C4D58;  // "XML "
    int64_t timecode = 0;
    const char* text = nullptr;
};

// Gives a frame back to its sender.
struct ZEM_send_async_completion {
    // Call exactly once for each frame, on any thread, during the call that brought the frame or after it. The frame,
    // all that it points to and this object last until then. The application's send may be waiting, so be prompt.
    virtual void completed() = 0;

protected:
    ~ZEM_send_async_completion() = default;
};

// What a sender was created with.
struct device_send_settings {
    const char* name = nullptr;    // The name that the application gave, without the computer's.
    const char* groups = nullptr;  // Group names with commas between them, or null.
    uint32_t pace_video = 0;       // 1 when the sender holds video to its frame rate.
    uint32_t pace_audio = 0;       // 1 when it holds audio to its duration.
    uint32_t advert_flag = 0;      // 1 when the advertisement names a company; 0 from the C interface.
    uint32_t on_demand = 0;        // 1 when only the streams that someone wants are coded; 0 from the C interface.
    uint64_t reserved = 0;
};

struct plugin_send_settings;

// ---------------------------------------------------------------------------------------------------------------------
// The plug-in's main object

// Each of the three interfaces shares its name with the function that returns it, and the function hides it. The
// aliases below this class name them without a `struct` in front.
struct ZEM_plugin_interface_v1 {
    // Makes receivers. Any thread may call, and several at once.
    struct recv_interface {
        // Offers a request for a source that some plug-in or the plug-in file lists. Plug-ins are asked in the order of
        // the file, so return false for a source that is not yours. To take it, store an instance and return true.
        // The settings and their texts last as long as the call; the callbacks from now until destroy returns.
        virtual bool create(plugin_recv_instance** instance, const recv_connect_settings* settings) = 0;

        // Ends a connection. When it returns, no call of the callbacks may be running or still to come.
        virtual void destroy(plugin_recv_instance* instance) = 0;

    protected:
        ~recv_interface() = default;
    };

    // Attaches the plug-in to senders. Any thread may call, and several at once.
    struct send_interface {
        // The plug-in's side of one sender. Video and audio come only while the plug-in wants them, metadata always.
        // Several of the sender's threads may call at once.
        struct send_inst_interface {
            virtual void send_video(const plugin_video_frame* frame, ZEM_send_async_completion* completion) = 0;
            virtual void send_audio(const plugin_audio_frame* frame, ZEM_send_async_completion* completion) = 0;
            virtual void send_metadata(const plugin_metadata_frame* frame, ZEM_send_async_completion* completion) = 0;

        protected:
            ~send_inst_interface() = default;
        };

        // The sender's side. Call it on any thread, from the start of create until destroy returns.
        struct send_data_callbacks_type {
            // Passes a text to the application as if a receiver had sent it. The text is copied.
            virtual void on_metadata(const plugin_metadata_frame* frame) = 0;

            // Sets this plug-in's share of the sender's tally. Both start false.
            virtual void on_tally(bool on_program, bool on_preview) = 0;

            // Says which streams to pass to this plug-in. All start false. While any plug-in wants any stream, the
            // sender counts one more connection.
            virtual void on_streams_wanted(bool preview_video, bool full_video, bool audio) = 0;

        protected:
            ~send_data_callbacks_type() = default;
        };

        // Offers a new sender to every plug-in. To take part, store an instance and return true. The settings and
        // their texts last as long as the call.
        virtual bool create(send_inst_interface** instance, const plugin_send_settings* settings) = 0;

        // The sender has stopped sending. Complete every frame still held before returning.
        virtual void destroy(send_inst_interface* instance) = 0;

    protected:
        ~send_interface() = default;
    };

    // Lists sources. ZEM listens while the process looks for sources, reads the list when it starts to listen and
    // after each change that is reported, and never polls. It makes one of these calls at a time, and none of them may
    // create or destroy a ZEM finder or receiver.
    struct find_interface {
        struct find_changed_interface {
            // Reports that the list has changed. ZEM's listener only takes note, so a plug-in may call it on any
            // thread, under its own locks, and from inside any of the four calls below.
            virtual void on_find_changed() = 0;

        protected:
            ~find_changed_interface() = default;
        };

        virtual void add_listener(find_changed_interface* listener) = 0;

        // When it returns, no call of the listener may be running or still to come.
        virtual void remove_listener(find_changed_interface* listener) = 0;

        // Returns the sources and stores their number, unless `count` is null. They must stay as they are until the
        // same thread calls unlock_sources. With no sources, return null and lock nothing: no unlock follows.
        // An entry with a null name or address is skipped. Put "://" in an address that is not ZEM's own host:port,
        // so that receivers do not try it on the network.
        virtual const ZEMlib_source* lock_sources(uint32_t* count) = 0;
        virtual void unlock_sources() = 0;

    protected:
        ~find_interface() = default;
    };

    // Whether the plug-in can run on this machine. If not, its library is unloaded at once.
    virtual bool is_supported() = 0;

    // Each is asked at most once, when first needed. Return an object that lasts as long as the process, or null to
    // take no part.
    virtual struct recv_interface* recv_interface() = 0;
    virtual struct send_interface* send_interface() = 0;
    virtual struct find_interface* find_interface() = 0;

protected:
    ~ZEM_plugin_interface_v1() = default;
};

using plugin_recv_interface = struct ZEM_plugin_interface_v1::recv_interface;
using plugin_send_interface = struct ZEM_plugin_interface_v1::send_interface;
using plugin_find_interface = struct ZEM_plugin_interface_v1::find_interface;
using send_inst_interface = plugin_send_interface::send_inst_interface;
using send_data_callbacks_type = plugin_send_interface::send_data_callbacks_type;
using find_changed_interface = plugin_find_interface::find_changed_interface;

// A sender, as it is offered to a plug-in.
struct plugin_send_settings {
    const device_send_settings* settings = nullptr;
    send_data_callbacks_type* callbacks = nullptr;
};

// The type of the one function that a plug-in exports:
//
//     ZEM_PLUGIN_EXPORT Vellumcore::ZEM::ZEM_plugin_interface_v1* p_zem_plugin_v1() { return &the_plugin; }
//
// It returns the same object every time, or null to offer nothing. ZEM is still setting itself up while it loads the
// library and calls this function and is_supported, so none of those may call ZEM.
using plugin_factory = ZEM_plugin_interface_v1*();

}  // namespace Vellumcore::ZEM

#ifdef _WIN32
#define ZEM_PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#define ZEM_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif
