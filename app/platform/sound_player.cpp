#include "platform/sound_player.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace zembrik {

EffectSoundPlayer::EffectSoundPlayer() = default;
EffectSoundPlayer::~EffectSoundPlayer() = default;

bool EffectSoundPlayer::play(const std::filesystem::path& file)
{
    if (playing()) return false;
    // Created on first use, so a program that never plays needs no audio.
    if (!effect_) effect_ = std::make_unique<QSoundEffect>();
    effect_->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    effect_->play();
    return true;
}

bool EffectSoundPlayer::playing() const { return effect_ && effect_->isPlaying(); }

bool ScriptedSoundPlayer::play(const std::filesystem::path& file)
{
    if (busy_) return false;
    busy_ = true;
    played_.push_back(file.filename().string());
    return true;
}

namespace {

SoundPlayer* installed = nullptr;

// Owns the program's sound effect as a child of the application, so it goes
// with the application: a QSoundEffect outliving it (a function-local static
// destroyed by the exit handlers) posts into freed memory and aborts the exit.
class AppSoundOwner : public QObject {
public:
    explicit AppSoundOwner(QObject* application) : QObject(application) {}
    EffectSoundPlayer player;
};

// Without an application there is nothing to play on.
class SilentSoundPlayer : public SoundPlayer {
public:
    bool play(const std::filesystem::path&) override { return false; }
    bool playing() const override { return false; }
};

} // namespace

SoundPlayer& AppSounds()
{
    if (installed != nullptr) return *installed;
    static QPointer<AppSoundOwner> owner;
    if (owner.isNull()) {
        QCoreApplication* application = QCoreApplication::instance();
        static SilentSoundPlayer silent;
        if (application == nullptr) return silent;
        owner = new AppSoundOwner(application);
    }
    return owner->player;
}

void SetAppSounds(SoundPlayer* player) { installed = player; }

} // namespace zembrik
