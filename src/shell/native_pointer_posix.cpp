/*
 * Records the X server's pointer events before Qt turns them into mouse events, so that the
 * unrounded position can be looked up afterwards. XcbPointer sees each native event as an
 * application-wide filter, hear() stores its time and position in a ring, and find() searches that
 * ring by time and nearness. start() chooses between this and Deaf, which finds nothing, depending
 * on whether there is an X11 connection.
 */
#include "native_pointer.hpp"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vornic {
namespace {

// The device events of the X input extension (version 2) that the toolkit reads the pointer from,
// with the fields this needs, as the protocol lays them out. Positions are 16.16 fixed point.
constexpr uint16_t kXiButtonPress = 4;
constexpr uint16_t kXiButtonRelease = 5;
constexpr uint16_t kXiMotion = 6;
struct XiDeviceEvent {
    uint8_t response_type;
    uint8_t extension;
    uint16_t sequence;
    uint32_t length;
    uint16_t event_type;
    uint16_t deviceid;
    uint32_t time;
    uint32_t detail;
    uint32_t root;
    uint32_t event;
    uint32_t child;
    // Not part of the wire format: xcb inserts this word after the first 32 bytes, and without it
    // the positions below would be read from the wrong offset.
    uint32_t full_sequence;
    int32_t root_x;
    int32_t root_y;
    int32_t event_x;
    int32_t event_y;
};

struct Heard {
    unsigned long time = 0;
    QPointF at;
    bool set = false;
};

class XcbPointer final : public NativePointer, public QAbstractNativeEventFilter {
public:
    explicit XcbPointer(uint8_t xi_opcode) : xi_opcode_(xi_opcode) {}
    ~XcbPointer() override {
        // The application object may already be gone at shutdown; there is then no filter list to
        // leave.
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        const uint8_t kind = ev->response_type & 0x7f;
        if (kind == XCB_GE_GENERIC && xi_opcode_ != 0) {
            XiDeviceEvent xi;
            std::memcpy(&xi, message, sizeof xi);  // the event is larger; these are its first fields
            // Other extensions send generic events too, hence the opcode check. The division
            // undoes the fixed point: 6586368 / 65536.0 is 100.5.
            if (xi.extension == xi_opcode_ &&
                (xi.event_type == kXiMotion || xi.event_type == kXiButtonPress || xi.event_type == kXiButtonRelease))
                hear(xi.time, QPointF(xi.event_x / 65536.0, xi.event_y / 65536.0));
        } else if (kind == XCB_MOTION_NOTIFY || kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE) {
            // The core events share this layout for the fields read here.
            const auto* core = static_cast<const xcb_motion_notify_event_t*>(message);
            hear(core->time, QPointF(core->event_x, core->event_y));
        }
        // False lets the event travel on to Qt; this filter only listens.
        return false;
    }

    std::optional<QPoint> find(unsigned long time_ms, QPointF approx, double ratio) const override {
        for (size_t i = 0; i < heard_.size(); ++i) {
            // Walks from the newest entry back: with next_ at 0 and i at 0 the index is 63, the
            // slot written last. Adding the size first keeps the unsigned subtraction from
            // wrapping.
            const Heard& h = heard_[(next_ + heard_.size() - 1 - i) % heard_.size()];
            if (!h.set || h.time != time_ms) continue;
            // At a ratio of 1.5, physical x 100 is 66.67 scaled, rounded to 67, and comes back as
            // 100.5: half a pixel off, well within 1.5.
            if (std::abs(h.at.x() - approx.x()) <= ratio && std::abs(h.at.y() - approx.y()) <= ratio)
                return QPoint(int(std::floor(h.at.x())), int(std::floor(h.at.y())));
        }
        return std::nullopt;
    }

private:
    void hear(unsigned long time, QPointF at) {
        // Once all 64 slots are used, the oldest entry is overwritten.
        heard_[next_] = {time, at, true};
        next_ = (next_ + 1) % heard_.size();
    }

    uint8_t xi_opcode_;
    std::array<Heard, 64> heard_{};
    size_t next_ = 0;
};

class Deaf final : public NativePointer {
public:
    std::optional<QPoint> find(unsigned long, QPointF, double) const override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<NativePointer> NativePointer::start() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* conn = x11 ? x11->connection() : nullptr;
    if (!conn) return std::make_unique<Deaf>();
    uint8_t opcode = 0;
    static constexpr char kXi[] = "XInputExtension";
    xcb_query_extension_reply_t* reply =
        xcb_query_extension_reply(conn, xcb_query_extension(conn, sizeof kXi - 1, kXi), nullptr);
    if (reply) {
        // Without the extension the opcode stays 0, which turns the generic branch of the filter
        // off and leaves the core events.
        if (reply->present) opcode = reply->major_opcode;
        std::free(reply);
    }
    auto pointer = std::make_unique<XcbPointer>(opcode);
    qGuiApp->installNativeEventFilter(pointer.get());
    return pointer;
}

}  // namespace vornic
