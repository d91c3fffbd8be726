#pragma once
// Calls into the Java side of the Android app: static methods of the app's own classes, by
// class and method name, without arguments. Installed as an engine service where a Java
// runtime exists; absent on the desktop, where callers only log what they would have called.
// Main thread only.

#include <string>

namespace ondrivel {

class JavaBridge {
  public:
    virtual ~JavaBridge() = default;
    // False when the class or method is not there or the call threw; the result is not used.
    virtual bool call_static_void(const std::string& class_name, const std::string& method) = 0;
};

}  // namespace ondrivel
