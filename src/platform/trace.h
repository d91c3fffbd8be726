#pragma once
// Lines for the rules a run's transcript does not show by itself, so that a tester or a bug
// report can check them from outside: a staged checkpoint's states, the hand-overs of a
// computer-flown aeroplane's route, links opened, render limits set, analytics events... A
// command run with --trace installs one as an engine service (engine().service<Trace>()); in
// every other run there is none, and a component builds no line. Main thread only.

#include <cstdio>
#include <string>

namespace ondrivel {

class Trace {
  public:
    virtual ~Trace() = default;
    // One line of the transcript, `t=<game seconds> <kind> <details>`; the time is added here.
    virtual void line(const std::string& kind, const std::string& details) = 0;
};

// A number as the trace lines write it: `decimals` digits after the point ("0.550").
inline std::string trace_number(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Text in double quotes, with \" and \\ inside and C escapes for line ends and tabs.
inline std::string trace_quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

}  // namespace ondrivel
