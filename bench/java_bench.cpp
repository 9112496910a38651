// What the Java bindings add to a decode, in a JVM that is started inside this process.
#include <dlfcn.h>
#include <jni.h>
#include <korvo/kv.h>

#include <stdexcept>

#include "comparison.h"
#include "inputs.h"

namespace korvo::bench {
namespace {

constexpr double kGoal = 1.1;

// The JVM's library is loaded late, so that it has no part in the other benchmarks.
JNIEnv* startJvm() {
    // If the library or the symbol is not found, `create` stays null, and the one check below
    // reports it.
    void* library = dlopen(KORVO_JVM_LIBRARY, RTLD_NOW);
    const auto create =
        reinterpret_cast<decltype(&JNI_CreateJavaVM)>(library ? dlsym(library, "JNI_CreateJavaVM") : nullptr);
    // The options point into these strings, which must therefore live until the JVM has been
    // created. They are not const because JNI takes a plain char pointer.
    std::string classPath = "-Djava.class.path=" KORVO_CLASS_PATH,
                libraryPath = "-Djava.library.path=" KORVO_LIBRARY_DIR;
    JavaVMOption options[] = {{classPath.data()}, {libraryPath.data()}};
    JavaVMInitArgs arguments = {JNI_VERSION_1_8, std::size(options), options};
    JavaVM* jvm;
    void* env;
    if (!create || create(&jvm, &env, &arguments) != JNI_OK) throw std::runtime_error("cannot start a JVM");
    return static_cast<JNIEnv*>(env);
}

// A process can have one JVM, so the first call starts it and later calls share it. The JNIEnv
// belongs to the thread that made that first call, so the set-ups and the Java runs must stay on
// that thread.
JNIEnv* jvm() {
    static JNIEnv* const env = startJvm();
    return env;
}

// Options whose inBitmap is reused, as the native call reuses its output.
jobject reusingOptions(JNIEnv* env) {
    // Nothing here checks for null, so the class path must provide these Android classes. The
    // bitmap takes the configuration that new Options hold by default, and has the size of the
    // scene.
    const jclass type = env->FindClass("android/graphics/BitmapFactory$Options");
    const jobject options = env->NewObject(type, env->GetMethodID(type, "<init>", "()V"));
    const jobject config = env->GetObjectField(
        options, env->GetFieldID(type, "inPreferredConfig", "Landroid/graphics/Bitmap$Config;"));
    const jclass bitmapType = env->FindClass("android/graphics/Bitmap");
    const jmethodID create = env->GetStaticMethodID(
        bitmapType, "createBitmap", "(IILandroid/graphics/Bitmap$Config;)Landroid/graphics/Bitmap;");
    env->SetObjectField(options, env->GetFieldID(type, "inBitmap", "Landroid/graphics/Bitmap;"),
                        env->CallStaticObjectMethod(bitmapType, create, kWidth, kHeight, config));
    return options;
}

// A decode of KorvoCodecInterface, whose first parameters have that signature.
template <class... Source>
Work javaDecode(const char* name, const std::string& sourceSignature, Source... source) {
    JNIEnv* env = jvm();
    const jclass type = env->FindClass("com/tav/halvern/gallery/decoder/KorvoCodecInterface");
    // For the array this makes
    // ([BIILandroid/graphics/BitmapFactory$Options;)Landroid/graphics/Bitmap; and the types in
    // `source` must match its first part, since JNI does not check them.
    const std::string signature =
        "(" + sourceSignature + "Landroid/graphics/BitmapFactory$Options;)Landroid/graphics/Bitmap;";
    const jmethodID method = env->GetStaticMethodID(type, name, signature.c_str());
    const jobject options = reusingOptions(env);
    // The captured class, options and source are local references. They stay valid after this
    // function returns because the thread was not called from Java, which would release them on
    // the way back.
    return [=] { return env->CallStaticObjectMethod(type, method, source..., options) != nullptr; };
}

// `source` is the coded file, or its path when the size is 0. Any answer but 0 counts as success.
bool nativeDecode(const void* source, size_t size, Bytes& out) {
    KvDecodeParam param{};
    return KvDecodeImage(source, out.data(), int(size), KORVO_PIXEL_RGBA8888, &param) != 0;
}

SharedBytes newOutput() { return share(Bytes(size_t{kWidth} * kHeight * 4)); }

Contest fromFile() {
    // The native Work holds the TempFile, while the Java one has only a string with its path, so
    // the two must be kept together.
    const auto file = std::make_shared<test::TempFile>(*jpeg(Scene::Photo));
    return {javaDecode("nativeDecodeFile", "Ljava/lang/String;", jvm()->NewStringUTF(file->path().c_str())),
            [file, out = newOutput()] { return nativeDecode(file->path().c_str(), 0, *out); }};
}

Contest fromArray() {
    const SharedBytes file = jpeg(Scene::Photo);
    const auto size = jsize(file->size());
    // The bytes are copied to the Java heap once, in the set-up, so that copy is not timed. The
    // runs pass 0 and the size to cover the whole array.
    const jbyteArray array = jvm()->NewByteArray(size);
    jvm()->SetByteArrayRegion(array, 0, size, reinterpret_cast<const jbyte*>(file->data()));
    return {javaDecode("nativeDecodeByteArray", "[BII", array, 0, size),
            [file, out = newOutput()] { return nativeDecode(file->data(), file->size(), *out); }};
}

// Both peers call KvDecodeImage directly, so a ratio of 1.1 leaves the bindings 10% of its time.
const bool registered = add({"java/bitmap/file", "KvDecodeImage", kGoal, fromFile}) &&
                        add({"java/bitmap/array", "KvDecodeImage", kGoal, fromArray});

}  // namespace
}  // namespace korvo::bench
