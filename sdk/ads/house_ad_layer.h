#pragma once
// HouseAdLayer: the screen side of the desktop house-ad network, on the root of
// prefabs/ads/house_ads.json (a canvas above the game's). The network makes it when it is
// initialised and keeps it across scenes; its frame tick runs the network's real-time clock.
//
// The scene sets how the network behaves: `load_delay` (real seconds a load takes),
// `fill_rate` (the share of loads that find an ad, 0..1), `close_delay` (real seconds before an
// interstitial's close button appears) and `video_seconds` (a rewarded video's length). The
// state fields below it are the network's, shown for scripts and diagnostics.

#include "engine/core/component.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <string>

namespace sdk {

class HouseAdNetwork;

class HouseAdLayer final : public engine::Component {
public:
    static constexpr std::string_view class_name = "HouseAdLayer";
    static void describe(engine::ClassBuilder<HouseAdLayer>& c) {
        c.field("load_delay", &HouseAdLayer::load_delay)
            .field("fill_rate", &HouseAdLayer::fill_rate)
            .field("close_delay", &HouseAdLayer::close_delay)
            .field("video_seconds", &HouseAdLayer::video_seconds)
            .field("interstitial", &HouseAdLayer::interstitial).required()
            .field("interstitial_close", &HouseAdLayer::interstitial_close).required()
            .field("interstitial_caption", &HouseAdLayer::interstitial_caption).required()
            .field("rewarded", &HouseAdLayer::rewarded).required()
            .field("rewarded_progress", &HouseAdLayer::rewarded_progress).required()
            .field("rewarded_caption", &HouseAdLayer::rewarded_caption).required()
            .field("banner", &HouseAdLayer::banner).required()
            .field("banner_caption", &HouseAdLayer::banner_caption).required()
            .field("initialised", &HouseAdLayer::initialised)
            .field("personalised", &HouseAdLayer::personalised)
            .field("interstitial_ready", &HouseAdLayer::interstitial_ready)
            .field("rewarded_ready", &HouseAdLayer::rewarded_ready)
            .field("showing", &HouseAdLayer::showing)
            .field("open_panels", &HouseAdLayer::open_panels)
            .field("listeners", &HouseAdLayer::listeners)
            .method("CloseInterstitial", &HouseAdLayer::CloseInterstitial)
            .method("CloseRewarded", &HouseAdLayer::CloseRewarded);
    }

    float load_delay = 1;
    float fill_rate = 1;
    float close_delay = 3;
    float video_seconds = 5;

    engine::Ref<engine::GameObject> interstitial;        // the full-screen panel
    engine::Ref<engine::GameObject> interstitial_close;  // its close button, shown after close_delay
    engine::Ref<engine::Text> interstitial_caption;
    engine::Ref<engine::GameObject> rewarded;            // the video panel, closable at any time
    engine::Ref<engine::Image> rewarded_progress;        // a filled image: the video's progress
    engine::Ref<engine::Text> rewarded_caption;
    engine::Ref<engine::GameObject> banner;              // the strip at the bottom of the screen
    engine::Ref<engine::Text> banner_caption;

    bool initialised = false;
    bool personalised = false;
    bool interstitial_ready = false;
    bool rewarded_ready = false;
    std::string showing;  // "", "interstitial" or "rewarded"
    int open_panels = 0;  // full-screen panels and the banner on screen
    int listeners = 0;    // subscribers to the network's events

    // The panels' close buttons.
    void CloseInterstitial();
    void CloseRewarded();

protected:
    void on_frame() override;

private:
    friend class HouseAdNetwork;
    HouseAdNetwork* network_ = nullptr;  // cleared when the network goes first
};

}  // namespace sdk
