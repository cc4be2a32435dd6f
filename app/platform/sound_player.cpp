#include "platform/sound_player.h"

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
}

SoundPlayer& AppSounds()
{
    static EffectSoundPlayer effect;
    return installed != nullptr ? *installed : effect;
}

void SetAppSounds(SoundPlayer* player) { installed = player; }

} // namespace zembrik
