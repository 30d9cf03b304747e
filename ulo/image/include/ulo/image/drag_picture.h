#pragma once
// What a picture dragged out of the window hands over: its PNG bytes (for programs that take image/png)
// and a file of them (for file managers). A full-size picture takes longer than a frame to encode and
// write, so both are made on a worker while the drag starts; the drag offers them once they are there.

#include <gdkmm/pixbuf.h>

#include <string>

#include "murmel/async/task.h"
#include "murmel/async/worker_pool.h"

namespace ulo {

struct DragPicture {
  std::string png;   // empty when the picture could not be encoded
  std::string file;  // "<name>.png" in a new private temporary folder; empty when it could not be written
};

// Encodes `picture` and writes its file on `pool`; `name` is the picture's file name (its extension
// becomes .png).
[[nodiscard]] murmel::async::Task<DragPicture> makeDragPicture(murmel::async::WorkerPool& pool,
                                                               Glib::RefPtr<Gdk::Pixbuf> picture, std::string name);

// Removes a drag's file and its folder (nothing for an empty path).
void removeDragFile(const std::string& file);

}  // namespace ulo
