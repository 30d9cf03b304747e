// lib/libmurmel_runtime.so is made of the object files of the runtime modules (see MurmelModule.cmake);
// CMake wants one source of the target's own.
