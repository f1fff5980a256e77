/*
 * Plays adverts without a network by building them from the engine's own UI objects: one
 * full-screen card with a countdown, and one strip for each loaded banner. Loads are answered at
 * once with success, and what happens on screen is reported to the service, which delivers it
 * later. present() builds the card, advance() runs its countdown, and closeCard() or withdraw()
 * removes it. Strips are built on a banner's first load and stay until destroyBanner().
 */
#include "engine/ads/LocalAdBackend.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/ads/AdService.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

namespace samerti {

namespace {

constexpr Color kCardColor{0.07f, 0.07f, 0.09f, 1};
constexpr Color kStripColor{0.12f, 0.12f, 0.15f, 1};
constexpr Color kButtonColor{0.85f, 0.85f, 0.85f, 1};
constexpr Color kButtonOffColor{0.85f, 0.85f, 0.85f, 0.35f};
constexpr Color kLabelColor{0.07f, 0.07f, 0.09f, 1};
// Shared by cards and strips, so the paid event is still reported, with an amount of zero.
const AdValue kNothingEarned{0, "IDR"};

// The root is kept across scene loads, so a card or strip outlives a scene switch and has to be
// destroyed explicitly.
SceneObject& canvasObject(World& world, const char* name, int sortingOrder, Vec2 reference) {
    SceneObject& root = world.create(name);
    Canvas& canvas = root.add<Canvas>();
    canvas.referenceResolution = reference;
    canvas.sortingOrder = sortingOrder;
    world.keepAcrossLoads(root);
    return root;
}

// Both anchors get the same point, pinning the rectangle to one spot of its parent; the close
// button uses {1, 1} for anchor and pivot with an offset of -48 to sit inside a corner.
UiRect& rectOn(SceneObject& object, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    UiRect& rect = object.add<UiRect>();
    rect.anchorMin = rect.anchorMax = anchor;
    rect.pivot = pivot;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return rect;
}

UiText& textOn(SceneObject& object, std::string text, float fontSize, Color color) {
    UiText& label = object.add<UiText>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.alignment = TextAlign::MiddleCenter;
    label.color = color;
    return label;
}

}  // namespace

// State of the one card on screen. The Ref members are tested before use outside present(), and
// the weak pointer is locked before each report.
struct LocalAdBackend::Card {
    const FullScreenAd* shown = nullptr;  // which advert, even while it is being destroyed
    std::weak_ptr<FullScreenAd> ad;
    Ref<SceneObject> root;
    Ref<UiText> countdown;
    Ref<UiButton> close;
    Ref<UiImage> closeImage;
    float left = 0;  // real seconds
    bool rewarded = false;
    bool counted = false;  // the countdown has ended
    bool clicked = false;
};

struct LocalAdBackend::Strip {
    const BannerView* banner = nullptr;  // which banner, even while it is being destroyed
    std::weak_ptr<BannerView> view;
    Ref<SceneObject> root;
    bool seen = false;  // an impression was reported for the current load
};

LocalAdBackend::LocalAdBackend(World& world, LocalAdConfig config)
    : world_(world), config_(std::move(config)) {
    // A negative length becomes 0, and a card with 0 ends its countdown inside present().
    config_.countdownSeconds = std::max(0.0f, config_.countdownSeconds);
}

// Defaulted here, where Card and Strip are complete types, as the unique_ptr members need to
// delete them.
LocalAdBackend::~LocalAdBackend() = default;

void LocalAdBackend::initialize() {
    service().completeInitialize({true, "local", "local advert cards ready"});
}

void LocalAdBackend::load(const AdLoadOrder& order) {
    // The configured reward goes with every order, whatever its format. Answering inside load() is
    // fine because completeLoad() only queues.
    service().completeLoad(order.id, std::nullopt, config_.reward);
}

// Builds the card first, then reports, then runs a zero-length advance. The buttons capture this
// and look at card_ when clicked, so they do nothing once the card is gone.
void LocalAdBackend::present(FullScreenAd& ad) {
    card_ = std::make_unique<Card>();
    Card& card = *card_;
    card.shown = &ad;
    card.ad = ad.weak_from_this();
    card.rewarded = ad.format() == AdFormat::Rewarded;
    card.left = config_.countdownSeconds;

    SceneObject& root = canvasObject(world_, "AdCard", config_.sortingOrder, {1920, 1080});
    card.root = root;

    SceneObject& body = world_.create("AdCardBody", &root.transform());
    body.add<UiRect>().fillParent();
    body.add<UiImage>().color = kCardColor;
    body.add<UiButton>().clicked.add(
        [this] {
            // An advert counts one click however often the card is tapped.
            if (!card_ || std::exchange(card_->clicked, true)) return;
            if (auto shown = card_->ad.lock())
                service().report(*shown, AdService::AdEvent::Clicked);
        },
        &body.get<UiButton>());

    SceneObject& title = world_.create("AdCardTitle", &root.transform());
    rectOn(title, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {1400, 180});
    textOn(title, "Iklan", 140, Color::white());

    SceneObject& message = world_.create("AdCardMessage", &root.transform());
    rectOn(message, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {1400, 120});
    textOn(message, "Terima kasih sudah bermain. Permainan berlanjut setelah iklan ini.", 44,
           Color::white());

    SceneObject& countdown = world_.create("AdCardCountdown", &root.transform());
    rectOn(countdown, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -160}, {1400, 90});
    card.countdown = textOn(countdown, "", 52, Color::white());

    SceneObject& close = world_.create("AdCardClose", &root.transform());
    rectOn(close, {1, 1}, {1, 1}, {-48, -48}, {240, 96});
    card.closeImage = close.add<UiImage>();
    card.close = close.add<UiButton>();
    card.close->clicked.add([this] { closeCard(); }, card.close.get());
    SceneObject& label = world_.create("AdCardCloseLabel", &close.transform());
    label.add<UiRect>().fillParent();
    textOn(label, "Tutup", 48, kLabelColor);

    // Reports are delivered in the order made, so Opened has to come before the impression and the
    // earnings.
    service().report(ad, AdService::AdEvent::Opened);
    service().report(ad, AdService::AdEvent::Impression);
    service().reportPaid(ad, kNothingEarned);
    // Fills in the countdown text and button state before the first frame. It stays last because a
    // zero countdown reports the reward here, which must follow Opened.
    advance(0);
}

void LocalAdBackend::withdraw(FullScreenAd& ad) {
    // Compares addresses because the weak pointer has already expired when the advert is in its
    // destructor. An advert that does not own the card leaves it alone.
    if (!card_ || card_->shown != &ad) return;
    if (card_->root) world_.destroy(*card_->root);
    card_.reset();
}

// Takes hold of the advert before the card that refers to it is dropped. Closing a rewarded card
// early also ends its countdown, since advance() returns without a card, so no reward is reported.
void LocalAdBackend::closeCard() {
    if (!card_) return;
    auto ad = card_->ad.lock();
    if (card_->root) world_.destroy(*card_->root);
    card_.reset();
    if (ad) service().report(*ad, AdService::AdEvent::Closed);
}

void LocalAdBackend::advance(float realSeconds) {
    if (!card_) return;
    Card& card = *card_;
    // counted lets the end of the countdown happen once, so the reward is reported once however
    // long the card stays open. With 0.01 seconds left and a frame of 0.016, left is clamped to 0
    // and the countdown ends.
    if (!card.counted) {
        card.left = std::max(0.0f, card.left - realSeconds);
        if (card.left <= 0) {
            card.counted = true;
            if (auto ad = card.ad.lock(); ad && card.rewarded)
                service().report(*ad, AdService::AdEvent::Rewarded);
        }
    }
    updateCountdown();
}

void LocalAdBackend::updateCountdown() {
    Card& card = *card_;
    // Rounds up, so 4.98 seconds left reads 5 and 0.4 reads 1; zero is not shown because the text
    // changes once counted is set.
    const std::string seconds = std::to_string(int(std::ceil(card.left)));
    if (card.countdown) {
        if (card.rewarded)
            card.countdown->text =
                card.counted ? "Hadiah sudah didapat" : "Hadiah dalam " + seconds + " detik";
        else
            card.countdown->text = card.counted ? "Iklan dapat ditutup"
                                                : "Iklan dapat ditutup dalam " + seconds + " detik";
    }
    // Closing a rewarded card early is allowed: it only forfeits the reward.
    const bool closable = card.rewarded || card.counted;
    // The interactable flag and the colour follow the same condition, so an interstitial's button
    // stays faded for as long as it cannot be pressed.
    if (card.close) card.close->interactable = closable;
    if (card.closeImage) card.closeImage->color = closable ? kButtonColor : kButtonOffColor;
}

// Null means the banner has not been loaded yet or its strip was removed; callers test for it.
LocalAdBackend::Strip* LocalAdBackend::stripOf(const BannerView& banner) {
    for (auto& strip : strips_)
        if (strip->banner == &banner) return strip.get();
    return nullptr;
}

void LocalAdBackend::loadBanner(BannerView& banner, const AdRequest&) {
    Strip* strip = stripOf(banner);
    if (!strip) {
        // Each strip has its own allocation, so growing the vector does not move it and the
        // pointer captured by the click handler below stays valid.
        strips_.push_back(std::make_unique<Strip>());
        strip = strips_.back().get();
        strip->banner = &banner;
        strip->view = banner.weak_from_this();
        // Sorts one below the card, keeping strips and card in a fixed order.
        SceneObject& root = canvasObject(world_, "AdBanner", config_.sortingOrder - 1, {800, 450});
        strip->root = root;
        SceneObject& bar = world_.create("AdBannerStrip", &root.transform());
        const bool top = banner.position() == AdPosition::Top;
        // The same value serves as anchor and pivot, so with no offset the strip lies flush with
        // its edge: y is 1 for the top and 0 for the bottom.
        rectOn(bar, {0.5f, top ? 1.0f : 0.0f}, {0.5f, top ? 1.0f : 0.0f}, {0, 0},
               {banner.size().width, banner.size().height});
        bar.add<UiImage>().color = kStripColor;
        bar.add<UiButton>().clicked.add(
            [this, strip] {
                if (auto view = strip->view.lock())
                    service().reportBanner(*view, AdService::BannerEvent::Clicked);
            },
            &bar.get<UiButton>());
        SceneObject& label = world_.create("AdBannerLabel", &bar.transform());
        label.add<UiRect>().fillParent();
        textOn(label, "Iklan", 24, Color::white());
    }
    // A repeated load reuses the strip but counts as a new advert, so it may report another
    // impression.
    strip->seen = false;
    service().reportBannerLoaded(banner);
    // Follows the loaded report, so onLoaded is delivered before the impression.
    if (banner.visible()) showBanner(banner);
}

void LocalAdBackend::showBanner(BannerView& banner) {
    Strip* strip = stripOf(banner);
    // show() before the first load finds no strip; loadBanner() later reads visible() to catch up.
    if (!strip || !strip->root) return;
    strip->root->setActive(true);
    // Hiding and showing again does not repeat the impression or the earnings until another load
    // resets seen.
    if (!std::exchange(strip->seen, true)) {
        service().reportBanner(banner, AdService::BannerEvent::Impression);
        service().reportBannerPaid(banner, kNothingEarned);
    }
}

void LocalAdBackend::hideBanner(BannerView& banner) {
    if (Strip* strip = stripOf(banner); strip && strip->root) strip->root->setActive(false);
}

// Matches by address, which still works from the banner's destructor, and removes the scene
// objects along with the strip. A banner that was never loaded matches nothing.
void LocalAdBackend::destroyBanner(BannerView& banner) {
    std::erase_if(strips_, [&](const std::unique_ptr<Strip>& strip) {
        if (strip->banner != &banner) return false;
        if (strip->root) world_.destroy(*strip->root);
        return true;
    });
}

}  // namespace samerti
