/*
 * Runs the duel hub: a grid of tiles, an inbox over the same area and a warning dialog for cloud
 * saves. What the player can use follows from three flags, the login, the network and the level,
 * which setPlayServicesState and setNetworkState turn into fades, locks and texts. The click
 * callbacks test the same flags again, then the energy, and only then open the wait overlay and
 * schedule the request to the game services a little later. Invitation data flows from the
 * services through updateInvitations (the count) and updateInvitationInfo (the sender) into
 * badges, pulses and the inbox card. A cloud save is stored first, confirmed in the warning and
 * checked before it touches the profile.
 */
#include "multiplayer/MPPopup.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/NaviHost.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/Achievements.h"
#include "multiplayer/DuelHubHost.h"
#include "multiplayer/DuelLayout.h"
#include "multiplayer/MPBlockscreen.h"
#include "multiplayer/MultiplayerGame.h"
#include "multiplayer/SavegameCheck.h"
#include "platform/MultiplayerModule.h"
#include "platform/PlatformModule.h"
#include "platform/SoundEngine.h"

using engine::Label;
using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kPositiveSound = "button_positive";
constexpr const char* kTilePicture = "ui/BG_Dialog.png";
constexpr const char* kBadgePicture = "ui/BG_BoosterAmmount.png";
constexpr const char* kPlaceholderPicture = "mp/icon_mulitplayer_solo.png";

// The hub's background keeps this share of the screen width per picture height.
constexpr float kBackgroundCornerShare = 0.15f;

// Headline, as shares of the hub's height h.
constexpr float kHeadlineFontDivisor = 13.f;
constexpr float kHeadlineDrop = 1.35f;  // label heights below the top
constexpr const char* kHeadlinePicture = "mp/play_games.png";
constexpr float kHeadlinePictureHeight = 0.75f;  // of the label's height
constexpr float kHeadlinePictureGap = 0.25f;    // picture widths between label and picture
constexpr int kHeadlineZ = 20;
constexpr int kHeadlinePictureZ = 21;

// Tiles: 0.3 × the hub each, in two rows; positions as shares of w and h.
constexpr float kTileShare = 0.3f;
constexpr Vec2 kInviteAt{0.2f, 0.675f};
constexpr Vec2 kLoginAt{0.5f, 0.675f};
constexpr Vec2 kInvitationsAt{0.8f, 0.675f};
constexpr Vec2 kHighscoresAt{0.2f, 0.2f};
constexpr Vec2 kAchievementsAt{0.5f, 0.2f};
constexpr Vec2 kCloudAt{0.8f, 0.2f};
constexpr int kTileZ = 10;
const Button::PressBehaviour kTilePress{Button::PRESS_SCALE, 0.05f, 0.85f, nullptr};
// Tile content, as shares of the tile's width tw and height th (+ kTileLift pixels up).
constexpr float kTwoLineFontDivisor = 9.f;
constexpr float kOneLineFontDivisor = 8.f;
constexpr float kTwoLineY = 0.7f;
constexpr float kOneLineY = 0.75f;
constexpr float kTileLift = 5.f;
constexpr float kTileTextWidth = 0.8f;  // a longer label is shrunk to this
constexpr float kIconY = 0.4f;
constexpr float kLargeIconY = 0.36f;
constexpr float kCategoryHeight = 0.33f;
// For the pictures 1, 2 and 3: the first lies in the middle and on top, and the other two look out
// from behind it.
constexpr int kCategoryZ[3] = {17, 16, 15};
constexpr float kLoginIconHeight = 0.25f;
constexpr int kActiveSignZ = 20;
constexpr float kMailHeight = 0.25f;
constexpr float kBadgeShare = 0.66f;  // of the mail icon
constexpr float kBadgeFontShare = 0.6f;  // of the badge's height
constexpr int kBadgeZ = 20;
constexpr float kHighscoreHeight = 0.35f;
constexpr float kAchievementHeight = 0.55f;
constexpr float kCloudWidth = 0.65f;
constexpr float kMysteryHeight = 0.4f;
constexpr int kPictureZ = 15;

// Status panel: 0.9 w × half a tile, in the middle of the gap between the rows
// (so that it covers neither row's edge).
constexpr float kPanelWidth = 0.9f;
constexpr float kPanelHeight = 0.5f;  // of a tile's height
constexpr float kPanelTextShare = 0.95f;
constexpr float kPanelFontWidthDivisor = 15.f;
constexpr float kPanelFontHeightShare = 0.4f;
constexpr int kPanelZ = 15;

// The inbox, as shares of w and h.
constexpr const char* kInboxHeadlineText = "Neueste Einladung:";
constexpr const char* kAcceptText = "Einladung annehmen!";
constexpr const char* kViewText = "Einladungen ansehen!";
constexpr const char* kAcceptPicture = "game/BG_Answer_Right.png";
constexpr const char* kViewPicture = "game/BG_Answer_Wrong.png";
constexpr const char* kAcceptIcon = "mp/icon_multiplayer.png";
constexpr const char* kViewIcon = "mp/icon_mail.png";
constexpr float kInboxHeadlineY = 0.75f;
constexpr float kInvitationTileSize[2] = {0.9f, 0.25f};
constexpr float kInvitationTileY = 0.56f;
constexpr float kNameFontDivisor = 15.f;   // of the invitation tile's width
// Right after the picture (which ends at 0.84 of the tile's height), so that
// a name has most of the card; further right a two-word name would wrap.
constexpr float kNameX = 1.f;              // of the invitation tile's height
constexpr float kNameBoxHeight = 0.9f;     // of the invitation tile's height
constexpr int kNameLines = 3;
constexpr float kNameRightMargin = 0.05f;  // of the invitation tile's width
constexpr float kPlayerIconHeight = 0.7f;  // of the invitation tile's height
// The centre, so the picture starts 0.7 - 0.5 = 0.2 of its width from the card's left edge.
constexpr float kPlayerIconX = 0.7f;       // of the icon's own width
constexpr float kInboxButtonSize[2] = {0.8f, 0.14f};
constexpr float kAcceptY = 0.34f;
constexpr float kViewY = 0.17f;
constexpr float kInboxInsetShare = 0.7f;      // of the hub's cap insets
constexpr float kInboxButtonFontDivisor = 15.f;
constexpr float kInboxIconHeight = 0.6f;      // of the button's height
constexpr float kInboxIconX = 0.08f;          // of the button's width, the symbol's left edge
constexpr int kInboxZ = 10;
const Button::PressBehaviour kInboxPress{Button::PRESS_SCALE, 0.05f, 0.85f, nullptr};

// Pulses of the invitations.
// Pulses: the login tile's while logged out, the invitations' (tag 1).
const Utils::Pulse kPulse{.swell = 0.4f, .peak = 1.1f, .settle = 0.4f};
constexpr float kPulseBackTime = 0.3f;
constexpr int kLoginPulseTag = Utils::kPulseTag;
// Lets _fade find and replace a fade still running on a tile.
constexpr int kFadeTag = 2;

// The cloud-save warning, as shares of its own size dw × dh.
constexpr const char* kWarningHeadline = "Cloud Saves";
constexpr const char* kLoadText = "Spielstand laden!";
constexpr const char* kCloudPicture = "mp/icon_cloudshare.png";
constexpr float kWarningWidth = 0.7f;  // of the screen width
constexpr float kLoadSize[2] = {0.75f, 0.2f};
constexpr float kLoadFontDivisor = 10.f;  // of the button's width
// With a button 0.2 dh high this is 0.14 dh above the dialog's lower edge.
constexpr float kLoadY = 0.7f;            // of the button's height
constexpr int kLoadPriority = -2;
constexpr int kLoadZ = 20;
const Button::PressBehaviour kLoadPress{Button::PRESS_SCALE, 0.1f, 1.15f, nullptr};
constexpr float kWarningPictureWidth = 0.4f;
constexpr float kWarningPictureY = 0.725f;
constexpr int kWarningPictureZ = 40;
constexpr float kWarningHeadlineDivisor = 10.f;
constexpr float kWarningHeadlineY = 0.9f;
constexpr int kWarningHeadlineZ = 41;
constexpr float kWarningTextDivisor = 13.f;
constexpr float kWarningTextBox = 0.9f;
constexpr float kWarningTextY = 0.45f;
constexpr int kWarningTextZ = 42;
constexpr int kWarningZ = 100;

void playPositive() { vn::SoundEngine::play(kPositiveSound, false, 1.f); }

// Scales the origin as well as the size, so the corners shrink in the same proportion as the
// stretched middle.
engine::Rect scaledInsets(const engine::Rect& insets, float share) {
    return engine::Rect(insets.origin.x * share, insets.origin.y * share, insets.size.width * share,
                        insets.size.height * share);
}

Label* blackLabel(const std::string& text, float fontSize) {
    Label* label = Utils::createLabel(text, fontSize);
    if (label) label->setColor(engine::Color3B::BLACK);
    return label;
}

/// A red counter badge with a white number on the upper right corner of the mail picture,
/// beside it in the same parent; countLabel becomes its number.
void addCountBadge(Node* mail, Label*& countLabel) {
    // The badge is placed in the parent's coordinates, so the picture must already be positioned
    // and added. On an early return countLabel is left as it was, and the code that writes the
    // count checks it for null.
    if (!mail || !mail->getParent()) return;
    const Size m = mail->getContentSize();
    // For a mail picture 100 high the badge is 66 wide and high, and its number gets a font of 0.6
    // × 66 = 39.6.
    const float side = kBadgeShare * m.height;
    Node* badge = Utils::createNodeWithSprite(kBadgePicture, Size(side, side), Vec2::ANCHOR_MIDDLE);
    if (!badge) return;
    badge->setCascadeOpacityEnabled(true);
    badge->setPosition(mail->getPosition() + Vec2(m.width / 2.f, m.height / 2.f));
    countLabel = Utils::createLabel("0", kBadgeFontShare * badge->getContentSize().height);
    if (countLabel) {
        countLabel->setColor(engine::Color3B::WHITE);
        countLabel->setPosition(badge->getContentSize().width / 2.f, badge->getContentSize().height / 2.f);
        badge->addChild(countLabel, 1, MPPopup::kLabelName);
    }
    mail->getParent()->addChild(badge, kBadgeZ, "countBadge");
}

/// The content of a tile or inbox button: the nine-slice, fading with the button.
Node* makePanel(const std::string& file, const Size& size, const engine::Rect& insets) {
    Node* panel = Utils::createNodeWithScale9(file, size, insets, Vec2::ANCHOR_MIDDLE);
    if (panel) panel->setCascadeOpacityEnabled(true);
    return panel;
}

}  // namespace

MPPopup* MPPopup::create() { return engine::createAutoreleased<MPPopup>(); }

bool MPPopup::init() {
    // Read before the base's init, so that any building step run from there already sees whether
    // the duel tiles are open to this player.
    _levelOk = User::getLevel() >= kDuelLevel;
    if (!DialogBase::init()) return false;
    _loggedIn = vn::MultiplayerModule::isConnected();
    // Counts as offline until setNetworkState says otherwise, so callbackConnect starts no login
    // before that. The scheduled call below only asks; its return value is not used here.
    _network = false;
    scheduleOnce([](float) { vn::PlatformModule::isConnected(); }, kCheckConnectionDelay, kCheckConnectionKey);
    return true;
}

void MPPopup::_initContent() {
    DialogBase::_initContent();
    // Kept before the corner share is changed, because the tiles, the inbox buttons and the
    // warning's button are cut with these insets.
    _hubInsets = _capInsets;
    // Wider corners than a plain dialog's.
    _setCornerShare(kBackgroundCornerShare);
}

// Looked up on each use rather than stored. It is null while the hub is in no scene or in one that
// is no host, so callers have to check it.
DuelHubHost* MPPopup::_host() const { return dynamic_cast<DuelHubHost*>(getScene()); }

// Unavailable tiles are mostly faded out, not removed, and could still receive a press; the
// opacity decides whether it counts. A tile at exactly the threshold passes with orAbove and fails
// without it.
bool MPPopup::_tileThere(const Button* tile, bool orAbove) const {
    if (!tile) return false;
    return orAbove ? tile->getOpacity() >= kTileThereOpacity : tile->getOpacity() > kTileThereOpacity;
}

// --- layout -------------------------------------------------------------------------------------------

Button* MPPopup::_makeTile(const char* name, const std::string& text, bool twoLines, const Vec2& position,
                           int touchPriority, void (MPPopup::*click)()) {
    // A hub of 1000 × 800 gives tiles of 300 × 240. A one-line label then has a font of 300 / 8 =
    // 37.5, sits at 0.75 × 240 + 5 = 185 and may be up to 240 wide before it is shrunk.
    const Size tile(kTileShare * _dialogSize.width, kTileShare * _dialogSize.height);
    Node* content = makePanel(kTilePicture, tile, _hubInsets);
    if (!content) return nullptr;
    const float fontDivisor = twoLines ? kTwoLineFontDivisor : kOneLineFontDivisor;
    if (Label* label = blackLabel(text, tile.width / fontDivisor)) {
        label->setAlignment(engine::TextHAlignment::CENTER);
        label->setPosition(tile.width / 2.f, (twoLines ? kTwoLineY : kOneLineY) * tile.height + kTileLift);
        duel::fitLabelInto(label, Size(kTileTextWidth * tile.width, tile.height));
        content->addChild(label, kPictureZ, kLabelName);
    }
    Button* button = Button::create([this, click] { (this->*click)(); }, content, kTilePress, touchPriority);
    if (!button) return nullptr;
    // _fade acts on the button; without the cascade its panel, text and pictures would stay fully
    // opaque.
    button->setCascadeOpacityEnabled(true);
    button->setPosition(position.x * _dialogSize.width, position.y * _dialogSize.height);
    addChild(button, kTileZ, name);
    return button;
}

// Puts a picture in the middle of the tile's width, lifted by the same pixels as the label. It
// returns null for a missing tile or picture, so callers must check before moving or naming the
// result.
Node* MPPopup::_addTilePicture(Button* tile, const std::string& file, const Size& box, float yShare, int z) {
    if (!tile) return nullptr;
    Node* content = tile->getContent();
    Node* picture = Utils::createNodeWithSprite(file, box, Vec2::ANCHOR_MIDDLE);
    if (!picture) return nullptr;
    picture->setPosition(content->getContentSize().width / 2.f, yShare * content->getContentSize().height + kTileLift);
    content->addChild(picture, z);
    return picture;
}

void MPPopup::_initAfterDialogSize() {
    _initHub();
    // Needs the tiles from _initHub: it brings them into line with the login state read in init().
    setPlayServicesState(_loggedIn);
    scheduleOnce([this](float) { updateInvitations(vn::MultiplayerModule::getInvitations()); }, kInvitationsDelay,
                 kInvitationsKey);
    _popupMode = HUB;
    // The tiles and the panel that switchToPopupMode shows and hides together. Any that could not
    // be made are dropped from the list below, so that the switch can loop without null checks.
    _hubItems = {_inviteTile, _loginTile, _randomTile, _invitationsTile, _highscoresTile, _achievementsTile,
                 _cloudTile, _statusPanel};
    _hubItems.erase(std::remove(_hubItems.begin(), _hubItems.end(), nullptr), _hubItems.end());
    if (_loginTile) _loginTile->unlock(kStateLockId);
    _initInbox();
    vn::PlatformModule::isConnected();
}

// Builds the hub face. The login and the random tile get the same place, and each part copes with
// a picture or label that could not be made by leaving it out.
void MPPopup::_initHub() {
    const float w = _dialogSize.width;
    const float h = _dialogSize.height;
    const float th = kTileShare * h;

    if (Label* headline = blackLabel(kHeadlineText, h / kHeadlineFontDivisor)) {
        const float labelHeight = headline->getContentSize().height;
        // The drop is counted in label heights: a label 50 high is placed 67.5 below the top.
        headline->setPosition(w / 2.f, h - kHeadlineDrop * labelHeight);
        addChild(headline, kHeadlineZ, kHeadlineName);
        for (const float side : {-1.f, 1.f}) {
            Node* picture = Utils::createNodeWithSprite(kHeadlinePicture, Size(0.f, kHeadlinePictureHeight * labelHeight),
                                                        Vec2::ANCHOR_MIDDLE);
            if (!picture) continue;
            // Half the label plus three quarters of a picture. A label 400 wide and a picture 60
            // wide give 200 + 45 = 245, which leaves a gap of 15 between them.
            const float offset = headline->getContentSize().width / 2.f +
                                 (0.5f + kHeadlinePictureGap) * picture->getContentSize().width;
            picture->setPosition(headline->getPosition() + Vec2(side * offset, 0.f));
            addChild(picture, kHeadlinePictureZ, side < 0.f ? "pgLeft" : "pgRight");
        }
    }

    _inviteTile = _makeTile(kInviteTileName, "Freunde\neinladen", true, kInviteAt, -1, &MPPopup::callbackMultiplayer);
    for (int n = 1; n <= 3; ++n) {
        Node* category = _addTilePicture(_inviteTile, "icons/Cat_000" + Utils::intToString(n) + ".png",
                                         Size(0.f, kCategoryHeight * th), kLargeIconY, kCategoryZ[n - 1]);
        if (!category || n == 1) continue;
        const float shift = category->getContentSize().width / 2.f;
        // The second picture moves half its width to the left and the third as far to the right;
        // the first keeps the middle.
        category->setPositionX(category->getPositionX() + (n == 2 ? -shift : shift));
    }

    _loginTile = _makeTile(kLoginTileName, kLoginText, false, kLoginAt, -2, &MPPopup::callbackConnect);
    if (_loginTile) _loginLabel = _loginTile->getContent()->getChildByName<Label>(kLabelName);
    _loginIcon = _addTilePicture(_loginTile, "mp/icon_gplus.png", Size(0.f, kLoginIconHeight * th), kIconY, kPictureZ);
    // The active sign is made only along with the icon, since its place is worked out from the
    // icon's position and width.
    if (_loginIcon) {
        _loginIcon->setName("icon");
        _loginActiveSign = _addTilePicture(_loginTile, "mp/status_active.png", Size(0.f, kLoginIconHeight * th), kIconY,
                                           kActiveSignZ);
    }
    if (_loginActiveSign) {
        // On the icon's right edge, like a status light.
        _loginActiveSign->setName(kActiveSignName);
        _loginActiveSign->setPositionX(_loginIcon->getPositionX() + _loginIcon->getContentSize().width / 2.f);
        _loginActiveSign->setVisible(false);
    }

    _invitationsTile = _makeTile(kInvitationsTileName, "Einladungen", false, kInvitationsAt, -1, &MPPopup::checkInbox);
    addCountBadge(_addTilePicture(_invitationsTile, "mp/icon_mail.png", Size(0.f, kMailHeight * th), kIconY, kPictureZ),
                  _countLabel);

    _highscoresTile = _makeTile(kHighscoresTileName, "Highscores", false, kHighscoresAt, -1, &MPPopup::openLeaderboard);
    _addTilePicture(_highscoresTile, "mp/icon_highscore.png", Size(0.f, kHighscoreHeight * th), kIconY, kPictureZ);

    _achievementsTile =
        _makeTile(kAchievementsTileName, "Erfolge", false, kAchievementsAt, -1, &MPPopup::openAchievements);
    _addTilePicture(_achievementsTile, "icons/achievements.png", Size(0.f, kAchievementHeight * th), kLargeIconY,
                    kPictureZ);

    _cloudTile = _makeTile(kCloudTileName, "Cloud Saves", false, kCloudAt, -1, &MPPopup::openCloud);
    _addTilePicture(_cloudTile, kCloudPicture, Size(kCloudWidth * kTileShare * w, 0.f), kLargeIconY, kPictureZ);

    _randomTile = _makeTile(kRandomTileName, "Zufallsgegner", false, kLoginAt, -1, &MPPopup::callbackRandomEnemy);
    if (Node* mystery = _addTilePicture(_randomTile, "mp/mystery.png", Size(0.f, kMysteryHeight * th), kIconY,
                                        kPictureZ)) {
        duel::addMysteryMark(mystery);
    }
    // Hidden and locked at first because the login tile has the same place. setPlayServicesState
    // unlocks it after a login, provided the level is high enough.
    if (_randomTile) {
        _randomTile->setVisible(false);
        _randomTile->lock(kStateLockId);
    }

    const Size panel(kPanelWidth * w, kPanelHeight * th);
    _statusPanel = Node::create();
    _statusPanel->setContentSize(panel);
    _statusPanel->setCascadeOpacityEnabled(true);
    // Halfway between the rows: (0.2 + 0.675) / 2 = 0.4375 of h. The panel is 0.15 h high and so
    // reaches from 0.3625 to 0.5125, between row edges at 0.35 and 0.525. It is placed by its
    // lower left corner, hence the halves taken off.
    const float gapMiddle = (kAchievementsAt.y * h + kLoginAt.y * h) / 2.f;
    _statusPanel->setPosition(w / 2.f - panel.width / 2.f, gapMiddle - panel.height / 2.f);
    if (engine::LayerColor* white = engine::LayerColor::create(engine::Color4B::WHITE, panel.width, panel.height)) {
        _statusPanel->addChild(white, 0);
    }
    // The smaller of two limits, so the text fits a wide flat panel as well as a narrow one. For
    // 900 × 120 they are 60 and 48, and 48 is used.
    const float font = std::min(panel.width / kPanelFontWidthDivisor, kPanelFontHeightShare * panel.height);
    _statusLabel = blackLabel(_levelOk ? kLoggedOutText : kLevelText, font);
    if (_statusLabel) {
        _statusLabel->setDimensions(kPanelTextShare * panel.width, kPanelTextShare * panel.height);
        _statusLabel->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        _statusLabel->setPosition(panel.width / 2.f, panel.height / 2.f);
        _statusPanel->addChild(_statusLabel, 1, kLabelName);
    }
    addChild(_statusPanel, kPanelZ, kStatusPanelName);
}

// Builds the inbox face over the hub's and leaves it hidden. The card is filled once before the
// accept button exists, which works because _updateInvitationInfo checks that button for null.
void MPPopup::_initInbox() {
    const float w = _dialogSize.width;
    const float h = _dialogSize.height;

    // Uses the hub headline's divisor, but on the width instead of the height.
    _inboxHeadline = blackLabel(kInboxHeadlineText, w / kHeadlineFontDivisor);
    if (_inboxHeadline) {
        _inboxHeadline->setPosition(w / 2.f, kInboxHeadlineY * h);
        addChild(_inboxHeadline, kInboxZ, kInboxHeadlineName);
    }

    const Size tile(kInvitationTileSize[0] * w, kInvitationTileSize[1] * h);
    Node* card = Node::create();
    card->setContentSize(tile);
    card->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    card->setCascadeOpacityEnabled(true);
    if (engine::LayerColor* white = engine::LayerColor::create(engine::Color4B::WHITE, tile.width, tile.height)) {
        card->addChild(white, 0);
    }
    // Remembered because _updateInvitationInfo moves the label to the middle of the card when
    // there is no invitation and needs this place to bring it back.
    _namePosition = Vec2(kNameX * tile.height, 0.5f * tile.height);
    _nameLabel = blackLabel("Name", tile.width / kNameFontDivisor);
    if (_nameLabel) card->addChild(_nameLabel, kPictureZ + 1, kLabelName);
    _invitationTile = Button::create([this] { callbackInvitationDirectly(); }, card, kInboxPress, -1);
    if (_invitationTile) {
        _invitationTile->setPosition(w / 2.f, kInvitationTileY * h);
        // Nothing can be accepted yet; _updateInvitationInfo takes this lock off once a usable id
        // is there.
        _invitationTile->lock(kStateLockId);
        addChild(_invitationTile, kInboxZ, kInvitationTileName);
    }
    _updateInvitationInfo("", "", kNoInvitationText);

    const Size button(kInboxButtonSize[0] * w, kInboxButtonSize[1] * h);
    const engine::Rect insets = scaledInsets(_hubInsets, kInboxInsetShare);
    // Used only inside this function, so it may hold the sizes by reference. The click handler it
    // creates lives on with the button and therefore copies the method pointer.
    auto makeInboxButton = [&](const char* picture, const char* icon, const char* text, const char* name, float y,
                               void (MPPopup::*click)()) -> Button* {
        Node* content = makePanel(picture, button, insets);
        if (!content) return nullptr;
        // The symbol on the left, the text in the middle of the rest.
        float textLeft = kInboxIconX * button.width;
        if (Node* symbol = Utils::createNodeWithSprite(icon, Size(0.f, kInboxIconHeight * button.height),
                                                       Vec2::ANCHOR_MIDDLE)) {
            const float iconWidth = symbol->getContentSize().width;
            symbol->setPosition(kInboxIconX * button.width + iconWidth / 2.f, button.height / 2.f);
            content->addChild(symbol, kPictureZ, "icon");
            textLeft += iconWidth;
        }
        if (Label* label = Utils::createLabel(text, button.width / kInboxButtonFontDivisor)) {
            // The text is centred between the symbol and the right margin. On a button 800 wide
            // with a symbol 60 wide it runs from 64 + 60 = 124 to 768, so its middle is 446 and it
            // may be 644 wide. Without the symbol it starts at 64.
            const float textRight = (1.f - kInboxIconX / 2.f) * button.width;
            label->setColor(engine::Color3B::WHITE);
            label->setPosition((textLeft + textRight) / 2.f, button.height / 2.f);
            duel::fitLabelInto(label, Size(textRight - textLeft, button.height));
            content->addChild(label, kPictureZ, kLabelName);
        }
        Button* made = Button::create([this, click] { (this->*click)(); }, content, kInboxPress, -1);
        if (!made) return nullptr;
        made->setCascadeOpacityEnabled(true);
        made->setPosition(w / 2.f, y * h);
        addChild(made, kInboxZ, name);
        return made;
    };
    _acceptButton = makeInboxButton(kAcceptPicture, kAcceptIcon, kAcceptText, kAcceptButtonName, kAcceptY,
                                    &MPPopup::callbackInvitationDirectly);
    _viewButton = makeInboxButton(kViewPicture, kViewIcon, kViewText, kViewButtonName, kViewY,
                                  &MPPopup::callbackInvitations);
    // Finds the symbol by the name given in the helper above. If there is none, no badge is added
    // and _inboxCountLabel is not set.
    if (_viewButton) addCountBadge(_viewButton->getContent()->getChildByName("icon"), _inboxCountLabel);
    _inboxItems = {_inboxHeadline, _invitationTile, _acceptButton, _viewButton};
    _inboxItems.erase(std::remove(_inboxItems.begin(), _inboxItems.end(), nullptr), _inboxItems.end());
    for (Node* item : _inboxItems) item->setVisible(false);
    if (_loggedIn) updateInvitationInfo();
}

// --- modes ---------------------------------------------------------------------------------------------

void MPPopup::switchToPopupMode(PopupMode mode) {
    // Switching to the current mode does nothing, so the close button's handler and the visibility
    // of the items are left alone.
    if (mode == _popupMode) return;
    vn::PlatformModule::isConnected();
    _popupMode = mode;
    if (_closeButton) {
        // In the inbox the close button leads back to the hub; in the hub it closes the dialog.
        // The handler has to change with the mode, or the inbox could not be left for the hub.
        if (mode == INBOX) _closeButton->setOnClick([this] { switchToPopupMode(HUB); });
        else _closeButton->setOnClick([this] { close(); });
    }
    // Both loops treat a face as a whole. The lines after them take back what the state forbids,
    // such as the accept button without a usable invitation or the login tile while logged in, so
    // they must come second.
    for (Node* item : _hubItems) item->setVisible(mode == HUB);
    for (Node* item : _inboxItems) item->setVisible(mode == INBOX);
    if (mode == INBOX) {
        if (_acceptButton) _acceptButton->setVisible(_invitationUsable());
    } else if (_loginTile && _loggedIn) {
        _loginTile->setVisible(false);
    }
    // The random tile shares the login tile's place and shows only while logged in.
    if (mode == HUB && _randomTile) _randomTile->setVisible(_loggedIn && _levelOk);
}

// Opens the inbox only when logged in, at a sufficient level and with the tile clearly visible; a
// press on a faded tile is ignored without a sound.
void MPPopup::checkInbox() {
    if (_loggedIn && _levelOk && _tileThere(_invitationsTile, false)) switchToPopupMode(INBOX);
}

// --- login and network ----------------------------------------------------------------------------------

void MPPopup::_fade(Button* tile, bool in) {
    if (!tile) return;
    // A fade still running would work against the new one when the login changes quickly, and the
    // tile could end at the wrong opacity.
    tile->stopActionByTag(kFadeTag);
    engine::Action* fade = in ? static_cast<engine::Action*>(engine::FadeIn::create(kFadeTime))
                              : static_cast<engine::Action*>(engine::FadeOut::create(kFadeTime));
    fade->setTag(kFadeTag);
    tile->runAction(fade);
}

void MPPopup::_setStatus(const std::string& text) {
    if (_statusLabel) _statusLabel->setString(text);
}

// The one place that turns the login state into what the hub shows. It may be called repeatedly
// with the same value, and also while the inbox is open; that is why it looks at _popupMode before
// it shows the login or the random tile.
void MPPopup::setPlayServicesState(bool loggedIn) {
    _loggedIn = loggedIn;
    Button* duelButton = _host() ? _host()->getDuelButton() : nullptr;
    auto showDuelBadge = [duelButton](bool show) {
        if (!duelButton) return;
        // These two parts of the scene's duel button carry the invitation count, which
        // updateInvitations writes into "node". They show only with a login and a sufficient
        // level.
        for (const char* name : {"node", "icon"}) {
            if (Node* part = duelButton->getContent()->getChildByName(name)) part->setVisible(show);
        }
    };
    if (loggedIn) {
        vn::MultiplayerModule::checkNewInvitation();
        Achievements::sync();
        if (_loginTile) {
            // The pulse is stopped before the tile is hidden, and the lock keeps it from being
            // pressed at the place it shares with the random tile.
            Utils::stopPulse(_loginTile, kLoginPulseTag);
            _loginTile->setVisible(false);
            _loginTile->lock(kStateLockId);
        }
        // Highscores and cloud saves need only the login, so they appear below the duel level too.
        _fade(_highscoresTile, true);
        _fade(_cloudTile, true);
        if (_levelOk) {
            _fade(_inviteTile, true);
            _fade(_invitationsTile, true);
            if (_randomTile) {
                // Starts from 0, so that the tile fades in where the login tile has just vanished,
                // whatever opacity it was left with.
                _randomTile->setOpacity(0);
                _randomTile->setVisible(_popupMode == HUB);
                _fade(_randomTile, true);
                _randomTile->unlock(kStateLockId);
            }
            _setStatus(kLoggedInText);
            showDuelBadge(true);
        } else {
            // Below level 4 the duel tiles look as out of reach as they are.
            _fade(_inviteTile, false);
            _fade(_invitationsTile, false);
        }
        if (_loginLabel) _loginLabel->setString(kLogoutText);
        if (_loginActiveSign) _loginActiveSign->setVisible(true);
        return;
    }
    showDuelBadge(false);
    // Logging out reverses the login: the tiles that need the game services fade out. The
    // achievements tile is left out, because openAchievements has something to offer without a
    // login.
    _fade(_inviteTile, false);
    _fade(_invitationsTile, false);
    _fade(_cloudTile, false);
    _fade(_highscoresTile, false);
    if (_randomTile) {
        _fade(_randomTile, false);
        // The lock goes on at once, so the tile cannot be pressed during its fade, while the login
        // tile returns to the same place.
        _randomTile->lock(kStateLockId);
    }
    // Below the duel level the panel keeps its level text, which matters more to that player than
    // the login.
    if (_levelOk) _setStatus(kLoggedOutText);
    if (_loginLabel) _loginLabel->setString(kLoginText);
    if (_loginActiveSign) _loginActiveSign->setVisible(false);
    if (_loginTile) {
        // Checked first because this branch can run again while already logged out, and a second
        // start would disturb the running pulse.
        if (!Utils::isPulsing(_loginTile, kLoginPulseTag)) Utils::startPulse(_loginTile, kPulse, kLoginPulseTag);
        if (_popupMode == HUB) {
            _loginTile->setVisible(true);
            _loginTile->unlock(kStateLockId);
        }
    }
}

// Being offline is treated as being logged out, whatever the game services remember. When the
// network is back the services are asked, and a login they kept is restored without the player
// doing anything.
void MPPopup::setNetworkState(bool online) {
    _network = online;
    if (!online) {
        setPlayServicesState(false);
        // Has to follow setPlayServicesState, which may have just written the logged-out text into
        // the same label.
        _setStatus(kOfflineText);
        return;
    }
    // Back online while the game services kept the login: the hub shows it again.
    if (!_loggedIn && vn::MultiplayerModule::isConnected()) setPlayServicesState(true);
    // Online, the level text takes precedence over both login texts.
    if (!_levelOk) _setStatus(kLevelText);
    else _setStatus(_loggedIn ? kLoggedInText : kLoggedOutText);
}

// --- invitations ------------------------------------------------------------------------------------------

void MPPopup::_pulse(Node* node, bool on) {
    // Safe to call with the wanted state again and again: a node already pulsing is not restarted,
    // and a still one is not stopped. Null is accepted because the scene may have no duel button.
    if (!node) return;
    if (on) {
        if (!Utils::isPulsing(node, kPulseTag)) Utils::startPulse(node, kPulse, kPulseTag);
    } else if (Utils::isPulsing(node, kPulseTag)) {
        Utils::stopPulse(node, kPulseTag, kPulseBackTime);
    }
}

// Spreads a new count to the badges and chooses what pulses. With invitations waiting, the duel
// button and the invitations tile pulse; with none, the invite tile does. Below the duel level it
// changes nothing.
void MPPopup::updateInvitations(int count) {
    if (!_levelOk) return;
    _invitationCount = count;
    const std::string text = Utils::intToString(count);
    for (Label* label : {_countLabel, _inboxCountLabel}) {
        if (label) label->setString(text);
    }
    DuelHubHost* host = _host();
    Button* duelButton = host ? host->getDuelButton() : nullptr;
    if (duelButton) {
        if (Node* counter = duelButton->getContent()->getChildByName("node")) {
            if (auto* label = counter->getChildByName<Label>(kLabelName)) label->setString(text);
        }
    }
    if (count > 0) {
        // Asked before _pulse starts the pulse below, otherwise the answer would always be yes. So
        // the scene's wobble is switched off once, as the pulse begins, and not on every further
        // count.
        if (duelButton && !Utils::isPulsing(duelButton, kPulseTag)) {
            scheduleOnce([this](float) {
                // The host is looked up again when the delay is over, because the hub may be in no
                // host scene by then.
                if (DuelHubHost* h = _host()) h->setButtonWobble(false);
            }, kWobbleOffDelay, kWobbleOffKey);
        }
        _pulse(duelButton, true);
        _pulse(_invitationsTile, true);
        _pulse(_inviteTile, false);
        return;
    }
    _pulse(duelButton, false);
    _pulse(_invitationsTile, false);
    _pulse(_inviteTile, true);
    // Empties the card when the last invitation is gone. With a count above 0 the sender is not
    // touched here; updateInvitationInfo brings it.
    _updateInvitationInfo("", "", kNoInvitationText);
}

// Fetches id, picture address and name in one go, so that the card does not mix two invitations by
// being updated piece by piece.
void MPPopup::updateInvitationInfo() {
    _updateInvitationInfo(vn::MultiplayerModule::getInvitationId(), vn::MultiplayerModule::getInvitationIcon(),
                          vn::MultiplayerModule::getInvitationName());
}

void MPPopup::_updateInvitationInfo(const std::string& id, const std::string& icon, const std::string& name) {
    // Compared before the members are overwritten just below; afterwards old and new would always
    // be equal.
    const bool newPicture = icon != _invitationIcon || id != _invitationId;
    _invitationId = id;
    _invitationIcon = icon;
    _invitationName = name;
    if (!_invitationTile) return;
    Node* card = _invitationTile->getContent();
    const Size tile = card->getContentSize();

    const bool usable = _invitationUsable();
    if (_nameLabel) {
        _nameLabel->setString(name);
        // Beside the picture, or in the middle when there is none; a long
        // name wraps and, still too tall, shrinks: it stays on the card.
        const float left = usable ? _namePosition.x : kNameRightMargin * tile.width;
        // On a card of 900 × 200 a name beside the picture starts at 200 and gets 900 - 200 - 45 =
        // 655. Without a usable invitation the text has 810, the whole card less both margins. The
        // height is 180 either way.
        const Size box(tile.width - left - kNameRightMargin * tile.width, kNameBoxHeight * tile.height);
        _nameLabel->setAlignment(usable ? engine::TextHAlignment::LEFT : engine::TextHAlignment::CENTER);
        duel::wrapLabelInto(_nameLabel, box, kNameLines);
        _nameLabel->setAnchorPoint(usable ? Vec2::ANCHOR_MIDDLE_LEFT : Vec2::ANCHOR_MIDDLE);
        _nameLabel->setPosition(usable ? _namePosition : Vec2(tile.width / 2.f, tile.height / 2.f));
    }
    if (!usable) {
        // No invitation to take: nothing to press, no picture.
        engine::HttpClient::cancel(_pictureRequest);
        // Together with the cancel above this keeps a late picture from appearing on a card that
        // no longer has a sender.
        _pictureRequest = engine::HttpClient::INVALID_REQUEST;
        card->removeChildByName(kPlayerIconName);
        _invitationTile->lock(kStateLockId);
        if (_acceptButton) _acceptButton->setVisible(false);
        return;
    }
    _invitationTile->unlock(kStateLockId);
    // The button belongs to the inbox, so an invitation that arrives while the hub shows must not
    // bring it up; switchToPopupMode shows it later.
    if (_acceptButton && _popupMode == INBOX) _acceptButton->setVisible(true);
    // The same invitation reported again keeps its picture and any download under way. The
    // placeholder has the same name as a real picture, so a failed download is not tried again
    // until the id or the address changes.
    if (!newPicture && card->getChildByName(kPlayerIconName)) return;

    // Another sender: the placeholder until (and unless) this one's picture arrives.
    engine::HttpClient::cancel(_pictureRequest);
    _pictureRequest = engine::HttpClient::INVALID_REQUEST;
    _showInvitationPicture(Utils::createNodeWithSprite(kPlaceholderPicture, Size(0.f, kPlayerIconHeight * tile.height),
                                                       Vec2::ANCHOR_MIDDLE));
    if (icon.size() < kShortestIconUrl) return;
    _pictureRequest = engine::HttpClient::getPicture(icon, this, [this](engine::Texture2D* picture) {
        // Cleared before the result is looked at, so that the finished request's id is gone on the
        // failure paths too.
        _pictureRequest = engine::HttpClient::INVALID_REQUEST;
        if (!picture) {
            VQ_LOG("Duel hub: no picture came for the invitation; the placeholder stays.");
            return;
        }
        engine::Sprite* sprite = engine::Sprite::createWithTexture(picture);
        if (!sprite || !_invitationTile) return;
        const float height = sprite->getContentSize().height;
        const float tileHeight = _invitationTile->getContent()->getContentSize().height;
        // Scaled to 0.7 of the card's height: on a card 200 high, a picture of 280 gets 140 / 280
        // = 0.5. Without a height it keeps its own scale.
        if (height > 0.f) sprite->setScale(kPlayerIconHeight * tileHeight / height);
        _showInvitationPicture(sprite);
    });
}

// Used for the placeholder and the downloaded picture alike. Removing whatever has the name first
// means that the card holds one picture at a time.
void MPPopup::_showInvitationPicture(Node* picture) {
    if (!_invitationTile || !picture) return;
    Node* card = _invitationTile->getContent();
    card->removeChildByName(kPlayerIconName);
    // Measures the drawn size, so the caller must have scaled the picture already. At 140 wide its
    // centre is at 98 and it spans 28 to 168, clear of a name starting at 200 on a card 200 high.
    const Size size = Utils::getScaledSizeOfNode(picture);
    picture->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    picture->setPosition(kPlayerIconX * size.width, card->getContentSize().height / 2.f);
    card->addChild(picture, kPictureZ, kPlayerIconName);
}

// --- the buttons ------------------------------------------------------------------------------------------

void MPPopup::_openEnergyPopup() {
    auto* naviHost = dynamic_cast<NaviHost*>(getScene());
    if (Navi* navi = naviHost ? naviHost->getHostedNavi() : nullptr) navi->addEnergy();
}

void MPPopup::_openWaitOverlay(int type) {
    if (DuelHubHost* host = _host()) host->setBlockscreenVisible(true, static_cast<MPBlockscreen::Type>(type));
}

// Takes back requests that are scheduled but have not reached the game services yet. Each delayed
// request uses its own key, so a new kind of request has to be added to this list or it would
// still go out. The delayed energy popup is not among them.
void MPPopup::dropPendingRequests() {
    for (const char* key : {kMultiplayerKey, kRandomKey, kInvitationDirectlyKey, kViewInvitationsKey}) unschedule(key);
}

void MPPopup::callbackConnect() {
    vn::PlatformModule::isConnected();
    playPositive();
    // The login is requested only when the network is known to be there; otherwise the press has
    // just its sound and the connection check above.
    if (!_loggedIn && _network) vn::MultiplayerModule::loginToGameServices();
}

// Invites friends. Logged out, the press starts the login instead. With energy the overlay goes up
// at once and the request follows after kRequestDelay, so the player cannot press another button
// in between and dropPendingRequests can still stop it.
void MPPopup::callbackMultiplayer() {
    vn::PlatformModule::isConnected();
    if (!_tileThere(_inviteTile, true) || !_levelOk) return;
    playPositive();
    if (!_loggedIn) {
        vn::MultiplayerModule::loginToGameServices();
    } else if (User::getEnergy() > 0) {
        _openWaitOverlay(MPBlockscreen::WAIT_FOR_MATCH);
        scheduleOnce([](float) { vn::MultiplayerModule::connectMp(false); }, kRequestDelay, kMultiplayerKey);
    } else {
        scheduleOnce([this](float) { _openEnergyPopup(); }, kRequestDelay, kAddEnergyKey);
    }
}

// Opens the services' own list of invitations: the true passed to connectMp is what sets it apart
// from inviting friends.
void MPPopup::callbackInvitations() {
    if (!_tileThere(_invitationsTile, true) || !_levelOk || !_loggedIn) return;
    playPositive();
    // Done before the energy check, so the invitations count as read even if only the energy popup
    // follows.
    vn::MultiplayerModule::setNewInvitationRead();
    if (User::getEnergy() < 1) {
        scheduleOnce([this](float) { _openEnergyPopup(); }, kEnergyPopupDelay, kAddEnergyKey);
        return;
    }
    scheduleOnce([](float) { vn::MultiplayerModule::connectMp(true); }, kRequestDelay, kViewInvitationsKey);
    // The scene decides whether a wait makes sense here, so the overlay is conditional, unlike in
    // the other callbacks that send a request.
    if (_host() && _host()->waitsForInboxMatch()) _openWaitOverlay(MPBlockscreen::WAIT_FOR_MATCH);
}

// Serves both the card and the accept button. It goes by the usable id instead of a tile's
// opacity, as the inbox covers the tiles.
void MPPopup::callbackInvitationDirectly() {
    vn::PlatformModule::isConnected();
    if (!_levelOk || !_loggedIn || !_invitationUsable()) return;
    playPositive();
    if (User::getEnergy() <= 0) {
        _openEnergyPopup();
        return;
    }
    _openWaitOverlay(MPBlockscreen::WAIT_FOR_MATCH);
    // Copied now, so that the invitation the player pressed is accepted even if a newer one
    // replaces _invitationId during the delay.
    const std::string id = _invitationId;
    scheduleOnce([id](float) { vn::MultiplayerModule::startMatch(id); }, kRequestDelay, kInvitationDirectlyKey);
}

// Refuses a press while the tile is still too faint, even though it is unlocked as soon as its
// fade-in starts. The overlay opens as a random search, which gives it a button to cancel with.
void MPPopup::callbackRandomEnemy() {
    vn::PlatformModule::isConnected();
    if (!_tileThere(_randomTile, true) || !_levelOk || !_loggedIn) return;
    playPositive();
    if (User::getEnergy() < 1) {
        scheduleOnce([this](float) { _openEnergyPopup(); }, kEnergyPopupDelay, kAddEnergyKey);
        return;
    }
    _openWaitOverlay(MPBlockscreen::RANDOM_SEARCH);
    scheduleOnce([](float) { vn::MultiplayerModule::randomEnemy(); }, kRequestDelay, kRandomKey);
}

void MPPopup::openLeaderboard() {
    playPositive();
    if (_loggedIn) vn::MultiplayerModule::showLeaderboard();
}

// Logged out, the hub closes only if the scene really opened a panel; where there is none it
// stays, so the player is not left without either.
void MPPopup::openAchievements() {
    playPositive();
    if (_loggedIn) {
        vn::MultiplayerModule::showAchievements();
        return;
    }
    // Logged out, the scene's own panel stands in (the lobby's; the shop has none).
    if (DuelHubHost* host = _host(); host && host->openAchievementPanel()) close();
}

// Hands over the level and the current profile text, so that the services have what a new snapshot
// needs.
void MPPopup::openCloud() {
    vn::PlatformModule::isConnected();
    playPositive();
    if (_loggedIn) vn::MultiplayerModule::openSnapshots(User::getLevel(), Storage::getForSavegame());
}

// --- match and cloud saves ------------------------------------------------------------------------------

void MPPopup::startMultiplayerMatch(const std::string& self, const std::string& opponent) {
    // Made before the running scene is given up, so a failure leaves the hub as it is.
    MultiplayerGame* duel = MultiplayerGame::create(self, opponent, false);
    if (!duel) {
        VQ_ERROR("Duel hub: the duel scene cannot be made; the hub stays.");
        return;
    }
    engine::Director::getInstance()->replaceScene(duel);
}

// Only stores the text; nothing is checked until the player confirms. It has to be called before
// triggerSavegameWarning, because a refused warning clears what is stored.
void MPPopup::setSavegameData(const std::string& data) { _savegameData = data; }

void MPPopup::triggerSavegameWarning() {
    // The warning belongs to an open hub: over a closed one nobody could see
    // it, yet it would hold every button of the scene.
    if (!Utils::isNodeVisibleInSceneGraph(this)) {
        VQ_LOG("Duel hub: a cloud save arrived while the hub was closed; nothing is loaded.");
        _savegameData.clear();
        return;
    }
    // Built on first need and then kept as a hidden child for later snapshots. It does not hold
    // the save itself: _loadSavegame reads _savegameData at the press, so the newest text counts.
    if (!_warningDialog) {
        _warningDialog = DialogBase::create();
        if (!_warningDialog) return;
        const Size size(kWarningWidth * DISPLAY_WIDTH, _dialogSize.height);
        _warningDialog->setDialogSize(size);
        _warningDialog->setPosition(_dialogSize.width / 2.f, _dialogSize.height / 2.f);
        const float dw = size.width;
        const float dh = size.height;
        const Size load(kLoadSize[0] * dw, kLoadSize[1] * dh);
        // Half of the hub's insets for a button far smaller than the hub.
        if (Node* content = makePanel(kAcceptPicture, load, scaledInsets(_hubInsets, 0.5f))) {
            if (Label* label = Utils::createLabel(kLoadText, load.width / kLoadFontDivisor)) {
                label->setColor(engine::Color3B::WHITE);
                label->setPosition(load.width / 2.f, load.height / 2.f);
                content->addChild(label, 1, kLabelName);
            }
            if (Button* button = Button::create([this] { _loadSavegame(); }, content, kLoadPress, kLoadPriority)) {
                button->setPosition(dw / 2.f, kLoadY * load.height);
                _warningDialog->addChild(button, kLoadZ, "button");
            }
        }
        if (Node* picture = Utils::createNodeWithSprite(kCloudPicture, Size(kWarningPictureWidth * dw, 0.f),
                                                        Vec2::ANCHOR_MIDDLE)) {
            picture->setPosition(dw / 2.f, kWarningPictureY * dh);
            _warningDialog->addChild(picture, kWarningPictureZ);
        }
        if (Label* headline = Utils::createLabel(kWarningHeadline, dw / kWarningHeadlineDivisor)) {
            headline->setPosition(dw / 2.f, kWarningHeadlineY * dh);
            // The narrow dialog's close button would sit on a full-size headline's end.
            duel::fitLabelInto(headline, Size(2.f * kWarningTextBox * duel::headlineHalfWidth(_warningDialog, dw), dh));
            _warningDialog->addChild(headline, kWarningHeadlineZ, "headline");
        }
        if (Label* text = Utils::createLabel(kWarningText, dw / kWarningTextDivisor)) {
            text->setDimensions(kWarningTextBox * dw, kWarningTextBox * dh);
            text->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
            text->setPosition(dw / 2.f, kWarningTextY * dh);
            _warningDialog->addChild(text, kWarningTextZ, "bodytext");
        }
        _warningDialog->setVisible(false);
        addChild(_warningDialog, kWarningZ, kWarningDialogName);
    }
    // A second snapshot while the warning asks: the same warning, now for the newer text.
    if (_warningDialog->isVisible()) return;
    // Everything is checked again when the delay is over, since two triggers in quick succession
    // or a closed hub could otherwise start the dialog twice or out of sight.
    scheduleOnce([this](float) {
        // The hub may have closed meanwhile.
        if (_warningDialog && !_warningDialog->isVisible() && Utils::isNodeVisibleInSceneGraph(this)) {
            _warningDialog->start();
        }
    }, kWarningDelay, kTriggerDialogKey);
}

// Runs when the player confirms. The stored text is checked as a whole first and applied second,
// so a refused save changes nothing; any failure fills why and ends in one shared branch with a
// message.
void MPPopup::_loadSavegame() {
    vn::PlatformModule::isConnected();
    std::string why;
    // As many fields as this game writes itself.
    const std::string own = Storage::getForSavegame();
    // Counts the separators in the text this game would write now, so "a|b|c|" gives 3. Taking the
    // number from there keeps the check in step when a field is added to the profile.
    const int fields = static_cast<int>(std::count(own.begin(), own.end(), '|'));
    const std::optional<std::string> text = SavegameCheck::accept(
        _savegameData, fields, static_cast<long long>(engine::Clock::wallTimeSeconds()), why);
    bool applied = false;
    if (text) {
        // The whole profile in one save: a kill leaves the old one or all of the new.
        Storage::Batch batch;
        // The batch lives until the end of this block, so the writes are gathered before any
        // message is shown or the lobby is started.
        applied = Storage::setFromSavegame(*text);
        if (!applied) why = "it could not be applied";
    }
    if (!applied) {
        VQ_WARN("Duel hub: the cloud save is not loaded: %s. The profile stays as it is.", why.c_str());
        vn::PlatformModule::showPopupMessage(kNotLoadedTitle, kNotLoadedText);
        // Closes the warning after a failure, as the same text would be refused again; a new
        // snapshot can open it once more.
        if (_warningDialog) _warningDialog->close();
        return;
    }
    // Forgotten once applied, so that the same save cannot be loaded a second time over later
    // progress.
    _savegameData.clear();
    vn::PlatformModule::showPopupMessage(kLoadedTitle, kLoadedText);
    // Comes last because the host may replace the scene and the hub with it. A fresh lobby is
    // needed, since the hub and its surroundings were built from the old profile.
    if (DuelHubHost* host = _host()) host->startFreshLobby();
}
