#pragma once
// `ondrivel script FILE`: drives the game by a script of waits, key presses, clicks on named
// buttons and expectations on objects, labels, stored keys and the scene, for end-to-end tests
// and bug reports. One command a line:
//
//   wait 2.5                  game seconds (at least one frame)
//   wait-real 1               real seconds (runs on while the game is paused)
//   press Escape | key G      the key is down for one frame, up the next
//   hold Left 3               the key goes down now and up after 3 game seconds (0: until
//                             released); the script goes on at once, so keys can overlap
//   release Left              a held key goes up now
//                             Keys are named as SDL names their places (platform/keys.h), pad
//                             buttons "Pad " and SDL's name ("Pad a", "Pad start"); another
//                             name does not parse.
//   click NAME | click "Label text"
//                             the first shown, interactable button of that object name, else
//                             of that label, that a press could reach; then one frame
//   axis Vertical 1           sets a virtual axis (-1..1); button Fire1 1 holds a button
//   expect-active NAME        expect-inactive NAME
//   expect-text NAME "text"   the label on NAME (or under it) reads exactly that
//   expect-pref KEY VALUE     the stored value (integer, number or text) equals VALUE
//   expect-scene N            the loaded scene's build index
//   screenshot FILE           windowed runs only; headless runs say so and go on
//   # a comment; blank lines are skipped. Quotes allow spaces; \" and \\ inside them.
//
// The driver advances the engine one frame at a time on behalf of a loop (the headless runner
// here, or the window's loop, which takes the same fixed 1/60 s steps unless asked for real
// time), main thread only. One frame runs before the first line, so the
// scene's start steps have run. The first failed expectation ends the run
// with its line number and what was found (exit 1); a script that does not parse never runs
// (exit 2).

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/keys.h"

namespace ondrivel {

struct CommandLine;
class UiSystem;

// What press, hold and release name: a key, or a pad button.
struct ScriptKey {
    Key key = Key::None;
    std::optional<PadButton> pad;
    bool operator==(const ScriptKey&) const = default;
};

struct ScriptCommand {
    enum class Kind {
        Wait,
        WaitReal,
        Press,
        Hold,
        Release,
        Click,
        Axis,
        Button,
        ExpectActive,
        ExpectInactive,
        ExpectText,
        ExpectPref,
        ExpectScene,
        Screenshot,
        Autopilot
    };
    Kind kind = Kind::Wait;
    int line = 0;
    std::string source;  // the line as written, for messages
    std::string name;
    std::string value;
    double number = 0.0;
    ScriptKey key;  // press, hold, release
};

struct Script {
    std::string file;
    std::vector<ScriptCommand> commands;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// Parses a whole script; on the first bad line returns nullopt with the line and the problem.
std::optional<Script> parse_script(const std::string& text, const std::string& file,
                                   ScriptError& error);

class ScriptDriver {
  public:
    // Takes a screenshot of the frame just drawn; false with a reason when it cannot.
    using Screenshot = std::function<bool(const std::string& file, std::string& error)>;

    // `ui` may be null (then every click fails with a clear line). `out` gets notes, `err` the
    // failure line.
    ScriptDriver(Engine& engine, UiSystem* ui, Script script, std::ostream& out, std::ostream& err,
                 Screenshot screenshot = {});

    // Call before every frame: runs commands until one needs frames to pass. Returns true
    // when the caller should run a frame now, false once the script is over.
    bool before_frame();
    bool finished() const { return finished_; }
    // 0 when every line passed, 1 at the first failure.
    int exit_code() const { return exit_code_; }

  private:
    bool run_command(const ScriptCommand& c);
    // The commands by kind; each returns false once it failed the run.
    void start_wait(const ScriptCommand& c);
    void run_key(const ScriptCommand& c);
    bool run_click(const ScriptCommand& c);
    bool set_control(const ScriptCommand& c);
    bool take_controls(const ScriptCommand& c);
    bool run_expectation(const ScriptCommand& c);
    bool take_screenshot(const ScriptCommand& c);
    bool game_quit();
    void fail(const ScriptCommand& c, const std::string& found);
    bool check_active(const ScriptCommand& c, bool want_active, std::string& found) const;
    bool check_text(const ScriptCommand& c, std::string& found) const;
    bool check_pref(const ScriptCommand& c, std::string& found) const;

    Engine& engine_;
    UiSystem* ui_;
    Script script_;
    std::ostream& out_;
    std::ostream& err_;
    Screenshot screenshot_;
    std::size_t next_ = 0;
    bool finished_ = false;
    int exit_code_ = 0;
    bool quit_noted_ = false;
    bool begun_ = false;

    enum class Wait { None, Frame, Game, Real };
    Wait wait_ = Wait::None;
    const ScriptCommand* waiting_on_ = nullptr;
    double until_ = 0.0;
    // A game wait fails once the game clock has not moved for this many real seconds.
    static constexpr double kStallSeconds = 10.0;
    double stalled_at_ = 0.0;
    double stalled_since_ = 0.0;
    void feed(const ScriptKey& key, bool down);
    std::optional<ScriptKey> release_key_;
    struct Held {
        ScriptKey key;
        double until = 0.0;  // game time; 0 until released
    };
    std::vector<Held> held_;
};

// The command: parses, then runs headless with fixed frames.
int script_command(const CommandLine& cl, std::ostream& out, std::ostream& err);

}  // namespace ondrivel
