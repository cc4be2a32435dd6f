#pragma once
// Short sound cues, one at a time: a cue asked for while another plays is
// dropped, never queued. Tests install a scripted player.

#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>
#include <vector>

class QSoundEffect;

namespace zembrik {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts the file; false when a cue is playing (this one is dropped).
    virtual bool play(const std::filesystem::path& file) = 0;
    virtual bool playing() const = 0;
};

// Qt Multimedia's sound effect.
class EffectSoundPlayer : public SoundPlayer {
public:
    EffectSoundPlayer();
    ~EffectSoundPlayer() override;
    bool play(const std::filesystem::path& file) override;
    bool playing() const override;

private:
    std::unique_ptr<QSoundEffect> effect_;
};

// Records what was played; a cue "plays" until `finish` is called.
class ScriptedSoundPlayer : public SoundPlayer {
public:
    bool play(const std::filesystem::path& file) override;
    bool playing() const override { return busy_; }
    void finish() { busy_ = false; }
    // File names (without folder) of the cues started, in order.
    const std::vector<std::string>& played() const { return played_; }
    void clear() { played_.clear(); }

private:
    bool busy_ = false;
    std::vector<std::string> played_;
};

// The program's player: the sound effect, owned by the running application
// (silent without one), until a test installs another.
SoundPlayer& AppSounds();
// Installs `player` (not owned; null puts the sound effect back).
void SetAppSounds(SoundPlayer* player);

} // namespace zembrik
