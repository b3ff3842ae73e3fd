/*
 * Plays house ads on the panels of a prefab and journals what happens to them. Loading and showing
 * are apart: a request sets a due time, the layer's per-frame tick settles it into a ready flag,
 * and a show uses that flag up. The same tick completes the start, reveals the interstitial's
 * close button and pays out the reward, so nothing advances while there is no layer. Interstitials
 * and rewarded videos share one on-screen slot, while the banner strip is tracked apart by the id
 * of the view holding it. initialise() has to come before loads and shows.
 */
#include "sdk/ads/house_ad_network.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/scene/scene_loader.h"

#include <algorithm>

namespace sdk {

namespace {

constexpr std::uint64_t fill_seed = 0x6164735f66696c6c;  // the network's own draws
constexpr const char* personalised_caption = "Picked for you";
constexpr const char* plain_caption = "Non-personalised ad";

void set_active(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->set_active(active);
}

bool is_active(const engine::Ref<engine::GameObject>& object) { return object && object->active_self(); }

void set_text(const engine::Ref<engine::Text>& text, std::string value) {
    if (text) text->text = std::move(value);
}

}  // namespace

// A banner view: shows and hides the one strip while it is the view on screen.
class HouseAdNetwork::Banner final : public AdBanner {
public:
    Banner(std::weak_ptr<HouseAdNetwork*> network, std::uint64_t id) : network_(std::move(network)), id_(id) {}
    ~Banner() override {
        if (auto n = network_.lock()) (*n)->hide_banner(id_);
    }
    void show(int placement) override {
        if (auto n = network_.lock()) (*n)->show_banner(id_, placement);
    }
    void hide() override {
        if (auto n = network_.lock()) (*n)->hide_banner(id_);
    }

private:
    std::weak_ptr<HouseAdNetwork*> network_;
    std::uint64_t id_;
};

void HouseAdLayer::on_frame() {
    if (network_) network_->tick();
}

void HouseAdLayer::CloseInterstitial() {
    if (network_) network_->close_interstitial();
}

void HouseAdLayer::CloseRewarded() {
    if (network_) network_->close_rewarded();
}

HouseAdNetwork::HouseAdNetwork(engine::World& world, const std::filesystem::path& data_folder, PlacementNames names)
    : world_(world), journal_(world, data_folder), names_(std::move(names)), random_(fill_seed),
      self_(std::make_shared<HouseAdNetwork*>(this)) {
    world_.set_service<AdNetwork>(this);
}

HouseAdNetwork::~HouseAdNetwork() {
    // The layer is kept across scenes and can outlive the network; cutting its pointer stops its
    // frame and button calls from reaching a destroyed object.
    if (layer_) layer_->network_ = nullptr;
    if (world_.service<AdNetwork>() == this) world_.set_service<AdNetwork>(nullptr);
}

// ---- Start ----------------------------------------------------------------------------------

void HouseAdNetwork::initialise(bool consent) {
    if (initialised_ || initialise_pending_) {
        engine::log::info("house ads: initialise called again; the network is already started");
        set_consent(consent);
        return;
    }
    consent_ = consent;
    // Without panels the start is abandoned: the pending flag stays false, so later loads and
    // shows are refused.
    if (!layer()) return;
    // The start completes in a later tick, so a caller can still connect to `initialised` after
    // this call returns.
    initialise_pending_ = true;
    journal_.write("init", {{"consent", consent}, {"personalised", consent}});
    if (consent)
        engine::log::info("house ads: initialised with consent; personalised house ads");
    else
        engine::log::info("house ads: initialised without consent; non-personalised house ads only");
    refresh_state();
}

void HouseAdNetwork::set_consent(bool consent) {
    // A caption already on screen keeps its wording, since captions are set only when an ad is
    // shown.
    if (consent == consent_) return;
    consent_ = consent;
    journal_.write("consent", {{"consent", consent}, {"personalised", consent}});
    engine::log::info("house ads: consent is now {}; {} house ads", consent,
                      consent ? "personalised" : "non-personalised");
    refresh_state();
}

HouseAdLayer* HouseAdNetwork::layer() {
    if (layer_) return layer_.get();
    if (layer_failed_) return nullptr;
    std::string error;
    auto* loader = world_.service<engine::SceneLoader>();
    engine::GameObject* root = loader ? loader->instantiate(prefab, nullptr, error) : nullptr;
    auto* made = root ? root->get_component<HouseAdLayer>() : nullptr;
    if (!made) {
        layer_failed_ = true;
        if (root) world_.destroy(*root);
        engine::log::error("house ads: cannot make the ad panels from {}: {}; no ads are shown", prefab,
                           !loader ? "no scene loader" : root ? "its root has no HouseAdLayer" : error);
        return nullptr;
    }
    world_.keep_alive(*root);
    made->network_ = this;
    layer_ = made;
    set_active(made->interstitial, false);
    set_active(made->rewarded, false);
    set_active(made->banner, false);
    // A layer made again (the old one was destroyed) starts with nothing on screen.
    showing_ = Showing::none;
    banner_shown_ = 0;
    return made;
}

bool HouseAdNetwork::refuse_before_initialise(std::string_view what) const {
    // A start still waiting for its tick counts as initialised here, so a load may follow
    // initialise() in the same frame.
    if (initialised_ || initialise_pending_) return false;
    engine::log::info("house ads: {} before the network was initialised; ignored", what);
    return true;
}

// ---- Interstitials and rewarded videos ------------------------------------------------------

bool HouseAdNetwork::interstitial_available(int) { return initialised_ && interstitial_ready_; }

bool HouseAdNetwork::rewarded_available(int) { return initialised_ && rewarded_ready_; }

void HouseAdNetwork::load_interstitial(int placement) {
    if (refuse_before_initialise("an interstitial load")) return;
    request(interstitial_load_, interstitial_ready_, "interstitial", placement);
}

void HouseAdNetwork::load_rewarded(int placement) {
    if (refuse_before_initialise("a rewarded video load")) return;
    request(rewarded_load_, rewarded_ready_, "rewarded", placement);
}

// Starts a load unless an ad is already held or on its way. An ignored request is journalled but
// leaves the due time and placement of the running load alone.
void HouseAdNetwork::request(Load& load, bool ready, std::string_view format, int placement) {
    auto entry = about(format, placement);
    if (ready || load.pending) {
        entry.emplace_back("ignored", ready ? "already loaded" : "already loading");
        journal_.write("request", std::move(entry));
        return;
    }
    journal_.write("request", std::move(entry));
    // With real time 20.0 and a load_delay of 1.5 the load is due at 21.5. A negative delay counts
    // as 0, which makes the load due at the next tick.
    load = {true, world_.time().real + double(layer_ ? std::max(0.0f, layer_->load_delay) : 0), placement};
}

void HouseAdNetwork::show_interstitial(int placement) {
    HouseAdLayer* l = begin_show(interstitial_ready_, Showing::interstitial, "interstitial", placement);
    if (!l) return;
    // The panel is reused, so the button that the last show revealed has to be hidden again;
    // tick() brings it back after close_delay.
    set_active(l->interstitial_close, false);
    set_text(l->interstitial_caption, consent_ ? personalised_caption : plain_caption);
    set_active(l->interstitial, true);
    refresh_state();
}

void HouseAdNetwork::show_rewarded(int placement) {
    HouseAdLayer* l = begin_show(rewarded_ready_, Showing::rewarded, "rewarded", placement);
    if (!l) return;
    // Left set from an earlier video, this flag would keep tick() from moving the bar or paying
    // the reward.
    reward_given_ = false;
    if (l->rewarded_progress) l->rewarded_progress->set_fill_amount(0);
    set_text(l->rewarded_caption, std::string(consent_ ? personalised_caption : plain_caption) +
                                      " - watch to the end for your reward");
    set_active(l->rewarded, true);
    refresh_state();
}

HouseAdLayer* HouseAdNetwork::begin_show(bool& ready, Showing showing, std::string_view format, int placement) {
    if (refuse_before_initialise(format)) return nullptr;
    // Called before the slot is checked, because making the layer again clears showing_.
    HouseAdLayer* l = layer();
    auto entry = about(format, placement);
    if (!ready || showing_ != Showing::none || !l) {
        entry.emplace_back("refused", !ready ? "none loaded" : "another ad is on screen");
        journal_.write("show_refused", std::move(entry));
        return nullptr;
    }
    ready = false;
    showing_ = showing;
    shown_placement_ = placement;
    shown_at_ = world_.time().real;
    journal_.write("show", std::move(entry));
    return l;
}

void HouseAdNetwork::close_interstitial() {
    HouseAdLayer* l = layer_.get();
    // The button is only there once close_delay has passed; a click before that is no close.
    if (showing_ != Showing::interstitial || !l || !is_active(l->interstitial_close)) return;
    set_active(l->interstitial, false);
    showing_ = Showing::none;
    journal_.write("close", about("interstitial", shown_placement_));
    refresh_state();
    // Emitted last, with the slot already free, so a listener can show another loaded ad at once.
    interstitial_closed.emit(shown_placement_);
}

// Works at any point of the video. Closing before the end journals rewarded as false, and since
// tick() pays only while the video is showing, the reward cannot come later.
void HouseAdNetwork::close_rewarded() {
    HouseAdLayer* l = layer_.get();
    if (showing_ != Showing::rewarded || !l) return;
    set_active(l->rewarded, false);
    showing_ = Showing::none;
    auto entry = about("rewarded", shown_placement_);
    entry.emplace_back("rewarded", reward_given_);
    journal_.write("close", std::move(entry));
    refresh_state();
}

// ---- Banners --------------------------------------------------------------------------------

std::unique_ptr<AdBanner> HouseAdNetwork::create_banner() { return std::make_unique<Banner>(self_, ++next_banner_); }

// The strip goes to the latest caller. If view 1 is up and view 2 is shown, banner_shown_ becomes
// 2 and a later hide from view 1 does nothing.
void HouseAdNetwork::show_banner(std::uint64_t id, int placement) {
    if (refuse_before_initialise("a banner")) return;
    HouseAdLayer* l = layer();
    if (!l) return;
    banner_shown_ = id;
    set_text(l->banner_caption, std::string(consent_ ? personalised_caption : plain_caption) +
                                    "  |  Night League: new cars every week");
    set_active(l->banner, true);
    auto entry = about("banner", placement);
    entry.emplace_back("view", std::int64_t(id));
    journal_.write("show", std::move(entry));
    refresh_state();
}

void HouseAdNetwork::hide_banner(std::uint64_t id) {
    if (banner_shown_ == 0 || banner_shown_ != id) return;
    banner_shown_ = 0;
    if (HouseAdLayer* l = layer_.get()) set_active(l->banner, false);
    journal_.write("hide", {{"format", "banner"}, {"personalised", consent_}, {"view", std::int64_t(id)}});
    refresh_state();
}

void HouseAdNetwork::hide_all() {
    journal_.write("hide_all", {{"personalised", consent_}});
    hide_banner(banner_shown_);
    HouseAdLayer* l = layer_.get();
    if (showing_ == Showing::interstitial && l) {
        set_active(l->interstitial_close, true);  // taken off as if its close button were pressed
        close_interstitial();
    }
    // Tested afresh rather than as an else, so a rewarded video opened by an interstitial_closed
    // listener is closed as well.
    if (showing_ == Showing::rewarded) close_rewarded();
}

// ---- The clock ------------------------------------------------------------------------------

void HouseAdNetwork::tick() {
    HouseAdLayer* l = layer_.get();
    if (!l) return;
    const double now = world_.time().real;
    if (initialise_pending_) {
        initialise_pending_ = false;
        initialised_ = true;
        journal_.write("initialised", {{"personalised", consent_}});
        refresh_state();
        initialised.emit();
    }
    if (finish(interstitial_load_, interstitial_ready_, "interstitial") && !interstitial_ready_)
        interstitial_load_failed.emit(interstitial_load_.placement);
    finish(rewarded_load_, rewarded_ready_, "rewarded");
    // With a close_delay of 3 and a show at 10.0, the button appears in the first tick at or after
    // 13.0.
    if (showing_ == Showing::interstitial && now - shown_at_ >= double(l->close_delay) &&
        !is_active(l->interstitial_close))
        set_active(l->interstitial_close, true);
    if (showing_ == Showing::rewarded && !reward_given_) {
        // The floor keeps the division valid for a length of zero or less. With video_seconds 5
        // and a show at 10.0, real time 12.5 gives 2.5 / 5 = 0.5.
        const double length = std::max(0.001, double(l->video_seconds));
        const double progress = std::min(1.0, (now - shown_at_) / length);
        if (l->rewarded_progress) l->rewarded_progress->set_fill_amount(float(progress));
        if (progress >= 1) {
            // Set before the signal: a listener that closes the video gets it journalled as
            // rewarded, and the next tick does not pay twice.
            reward_given_ = true;
            set_text(l->rewarded_caption, "Reward earned - close the video to go on");
            journal_.write("reward", about("rewarded", shown_placement_));
            rewarded_completed.emit(shown_placement_);
        }
    }
    refresh_state();
}

bool HouseAdNetwork::finish(Load& load, bool& ready, std::string_view format) {
    if (!load.pending || world_.time().real < load.due) return false;
    load.pending = false;
    const float rate = layer_ ? layer_->fill_rate : 1;
    // Rates of 1 and up fill and rates of 0 and below do not, both without drawing a number. In
    // between, a rate of 0.7 fills when the draw is below 0.7.
    ready = rate >= 1 || (rate > 0 && random_.value() < rate);
    journal_.write(ready ? "loaded" : "no_fill", about(format, load.placement));
    return true;
}

// Copies the private state into the layer's fields. The copy goes one way, and nothing here reads
// it back. Methods call it after a change, and tick() repeats it, which picks up what they do not
// announce, such as a new listener.
void HouseAdNetwork::refresh_state() {
    HouseAdLayer* l = layer_.get();
    if (!l) return;
    l->initialised = initialised_;
    l->personalised = consent_;
    l->interstitial_ready = interstitial_ready_;
    l->rewarded_ready = rewarded_ready_;
    l->showing = showing_ == Showing::interstitial ? "interstitial" : showing_ == Showing::rewarded ? "rewarded" : "";
    l->open_panels = int(is_active(l->interstitial)) + int(is_active(l->rewarded)) + int(is_active(l->banner));
    l->listeners = int(subscribers());
}

engine::Value::Object HouseAdNetwork::about(std::string_view format, int placement) const {
    return {{"format", std::string(format)}, {"placement", name_of(placement)}, {"personalised", consent_}};
}

std::string HouseAdNetwork::name_of(int placement) const {
    // An empty std::function throws when called, so it is tested first. With no name, placement 3
    // becomes "3".
    std::string name = names_ ? names_(placement) : std::string();
    return name.empty() ? std::to_string(placement) : name;
}

}  // namespace sdk
