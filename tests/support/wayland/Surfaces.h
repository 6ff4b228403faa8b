#pragma once

#include <wayland-server-core.h>

#include <cstdint>
#include <utility>
#include <vector>

struct Server;

// The last committed picture of a surface, copied out of the client's buffer: ARGB, row after row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    bool empty() const { return width == 0; }
};

// What a commit would make of the surface, shown to its role before it is applied.
struct SurfaceCommit {
    bool hasBuffer = false;
    int bufferWidth = 0;
    int bufferHeight = 0;
    int scale = 1;
};

// A role (here only the lock surface) checks each commit and hears of it afterwards.
class SurfaceRole {
public:
    virtual ~SurfaceRole() = default;
    // False after posting a protocol error: the commit is then not applied.
    virtual bool acceptCommit(const SurfaceCommit& commit) = 0;
    virtual void committed() = 0;
    virtual void surfaceDestroyed() = 0;
};

class Surface {
public:
    Surface(Server& server, wl_resource* resource);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    static Surface* fromResource(wl_resource* resource);

    wl_resource* resource() const { return resource_; }
    wl_client* client() const;
    const Picture& picture() const { return picture_; }
    int scale() const { return scale_; }
    // Whether a buffer is attached and not yet committed, or one was ever committed.
    bool hasBufferAttachedOrCommitted() const
    {
        return (attached_ && pendingBuffer_) || everCommittedBuffer_;
    }

    SurfaceRole* role = nullptr;

    void attach(wl_resource* buffer, int32_t dx, int32_t dy);
    void setBufferScale(int32_t scale);
    void addFrameCallback(wl_resource* callback);
    void commit();

private:
    static void pendingBufferDestroyed(wl_listener* listener, void* data);
    void forgetPendingBuffer();
    void copyBuffer(wl_resource* buffer);

    Server& server_;
    wl_resource* resource_;
    bool attached_ = false;
    wl_resource* pendingBuffer_ = nullptr;
    wl_listener bufferDestroyed_{};
    int pendingScale_ = 0; // 0: unchanged
    int scale_ = 1;
    bool everCommittedBuffer_ = false;
    Picture picture_;
};

// wl_compositor with its surfaces and regions, and the frame callbacks, answered on a short timer after the
// commit so a client that draws on every frame does not spin.
class Surfaces {
public:
    explicit Surfaces(Server& server) : server_(server) {}
    ~Surfaces();
    bool init();
    // Stops the frame timer; after the clients are gone and before the display goes.
    void close();

    void queueFrameCallbacks(const std::vector<wl_resource*>& callbacks);
    void forgetFrameCallback(wl_resource* callback);
    // Frame callbacks asked for but not yet committed, by surface.
    std::vector<std::pair<Surface*, wl_resource*>> pendingFrames;

private:
    static int answerFrameCallbacks(void* data);

    Server& server_;
    wl_global* global_ = nullptr;
    wl_event_source* frameTimer_ = nullptr;
    std::vector<wl_resource*> dueFrames_;
};
