#pragma once
// ScreenToast: the desktop Toast. The notice is the object of prefabs/toast/toast.json (a
// canvas above everything), made on first use and kept across scenes; ToastNotice on its root
// shows the text, holds it for `hold` real seconds and fades it out over `fade`. A new text
// replaces the one showing. Each notice is written to the log. Registers itself as the
// world's Toast service.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "sdk/toast/toast.h"

#include <string_view>

namespace engine {
class World;
}

namespace sdk {

class ToastNotice final : public engine::Component {
public:
    static constexpr std::string_view class_name = "ToastNotice";
    static void describe(engine::ClassBuilder<ToastNotice>& c) {
        c.field("hold", &ToastNotice::hold)
            .field("fade", &ToastNotice::fade)
            .field("notice", &ToastNotice::notice).required()
            .field("message", &ToastNotice::message).required()
            .field("group", &ToastNotice::group).required();
    }

    float hold = 2.5f;  // real seconds at full strength
    float fade = 0.5f;  // real seconds to fade out
    engine::Ref<engine::GameObject> notice;
    engine::Ref<engine::Text> message;
    engine::Ref<engine::CanvasGroup> group;

    void show(std::string_view text);

protected:
    void on_frame() override;

private:
    double shown_at_ = -1;  // real time; negative when nothing shows
};

class ScreenToast final : public Toast {
public:
    static constexpr std::string_view prefab = "prefabs/toast/toast.json";

    explicit ScreenToast(engine::World& world);
    ~ScreenToast() override;
    ScreenToast(const ScreenToast&) = delete;
    ScreenToast& operator=(const ScreenToast&) = delete;

    void show(std::string_view text) override;

private:
    engine::World& world_;
    engine::Ref<ToastNotice> notice_;
    bool failed_ = false;
};

}  // namespace sdk
