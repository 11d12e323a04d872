// Stand-in types for the values the host application passes to the library's
// exported entry points. The desktop host and the tests build them directly.
#pragma once

#include <cstdint>
#include <string>

struct HostJniEnv;     // opaque; the stand-in host passes null
struct HostJniObject;  // opaque; the stand-in host passes null

// A host string: its UTF-8 text.
struct HostJniString {
    std::string utf8;
};

typedef HostJniEnv JNIEnv;
typedef HostJniObject* jobject;
typedef HostJniObject* jclass;
typedef HostJniString* jstring;
typedef int32_t jint;
typedef int64_t jlong;
typedef uint8_t jboolean;
typedef float jfloat;
typedef double jdouble;

namespace eng {

// UTF-8 text of a host string; "" for null.
inline const char* hostStringChars(jstring s) { return s ? s->utf8.c_str() : ""; }

}  // namespace eng
