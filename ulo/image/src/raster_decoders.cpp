#include "raster_decoders.h"

#include <png.h>
#include <cstdio>
// jpeglib.h needs size_t and FILE first.
#include <jpeglib.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "ulo/image/picture_decoder.h"

namespace ulo::detail {
namespace {

thread_local std::size_t largestBuffer = 0;
thread_local std::uint64_t pixelsRead = 0;
thread_local std::size_t bytesRead = 0;

void noteBuffer(std::size_t bytes) { largestBuffer = std::max(largestBuffer, bytes); }

template <typename T>
std::vector<T> buffer(std::size_t count) {
  noteBuffer(count * sizeof(T));
  return std::vector<T>(count);
}

// Folds rows of RGBA pixels of a picture's region into a picture of the scaled size: each decoded pixel
// is the mean of the picture's pixels it stands for, weighted by their opacity (so a transparent pixel's
// colour does not darken its neighbours). Rows that come in order need one row of sums; rows in passes
// (interlaced) a sum for every decoded pixel. Rows and pixels outside the region are not read.
class BoxScaler {
 public:
  BoxScaler(Region region, ScaledSize size, bool alpha, bool inOrder)
      : left_(region.x), top_(region.y), width_(region.width), height_(region.height), size_(size), alpha_(alpha),
        inOrder_(inOrder) {
    noteBuffer(static_cast<std::size_t>(size.width) * size.height * (alpha ? 4 : 3));
    picture_ = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, alpha, 8, size.width, size.height);
    if (!picture_) throw ImageLoadError("no memory for the picture");
    picture_->fill(0);
    if (copies()) return;
    columnOf_ = buffer<std::uint32_t>(width_);
    for (std::uint32_t x = 0; x < width_; ++x) columnOf_[x] = static_cast<std::uint32_t>(std::uint64_t{x} * size.width / width_);
    columnCount_ = buffer<std::uint32_t>(static_cast<std::size_t>(size.width));
    for (std::uint32_t x = 0; x < width_; ++x) ++columnCount_[columnOf_[x]];
    rowCount_ = buffer<std::uint32_t>(static_cast<std::size_t>(size.height));
    for (std::uint32_t y = 0; y < height_; ++y) ++rowCount_[rowOf(y)];
    sums_ = buffer<std::uint32_t>(static_cast<std::size_t>(size.width) * (inOrder ? 1 : size.height) * 4);
  }

  // At the natural size pixels are copied as they are (the sums would round a faint pixel's colour).
  [[nodiscard]] bool copies() const {
    return static_cast<std::uint32_t>(size_.width) == width_ && static_cast<std::uint32_t>(size_.height) == height_;
  }
  // Whether row `y` of the picture, and every row after it, lies below the region.
  [[nodiscard]] bool below(std::uint32_t y) const { return y - top_ >= height_ && y >= top_; }
  // Whether row `y` of the picture lies in the region.
  [[nodiscard]] bool holds(std::uint32_t y) const { return y >= top_ && y - top_ < height_; }

  // Pixel (x, y) of the picture.
  void copy(std::uint32_t x, std::uint32_t y, const std::uint8_t* rgba) {
    if (x < left_ || y < top_ || x - left_ >= width_ || y - top_ >= height_) return;
    const int channels = alpha_ ? 4 : 3;
    std::memcpy(picture_->get_pixels() + static_cast<std::size_t>(y - top_) * picture_->get_rowstride() +
                    std::size_t{x - left_} * channels,
                rgba, static_cast<std::size_t>(channels));
  }

  // Row `y` of the picture: `rgba` holds the region's width of RGBA pixels from its left edge on (opaque
  // pictures too carry an opacity, 255; a pixel of opacity 0 adds nothing, so a pass of an interlaced
  // picture adds its own pixels only).
  void addRow(std::uint32_t y, const std::uint8_t* rgba) {
    if (!holds(y)) return;
    y -= top_;
    if (copies()) {
      std::uint8_t* out = picture_->get_pixels() + static_cast<std::size_t>(y) * picture_->get_rowstride();
      if (alpha_) {
        std::memcpy(out, rgba, std::size_t{width_} * 4);
      } else {
        for (std::uint32_t x = 0; x < width_; ++x) std::memcpy(out + std::size_t{x} * 3, rgba + std::size_t{x} * 4, 3);
      }
      return;
    }
    const std::uint32_t row = rowOf(y);
    if (inOrder_ && row != current_) {
      flush(current_);
      current_ = row;
    }
    std::uint32_t* sums = &sums_[(inOrder_ ? 0 : static_cast<std::size_t>(row) * size_.width) * 4];
    for (std::uint32_t x = 0; x < width_; ++x, rgba += 4) {
      std::uint32_t* cell = sums + static_cast<std::size_t>(columnOf_[x]) * 4;
      const std::uint32_t a = rgba[3];
      if (a == 255) {
        cell[0] += rgba[0];
        cell[1] += rgba[1];
        cell[2] += rgba[2];
        cell[3] += 255;
      } else if (a != 0) {
        // Colour times opacity, back in 0..255: the sums of a cell of up to 4096 × 4096 pixels fit.
        cell[0] += (rgba[0] * a + 127) / 255;
        cell[1] += (rgba[1] * a + 127) / 255;
        cell[2] += (rgba[2] * a + 127) / 255;
        cell[3] += a;
      }
    }
  }

  Glib::RefPtr<Gdk::Pixbuf> finish() {
    if (copies()) return picture_;
    if (inOrder_) {
      flush(current_);
    } else {
      for (int row = 0; row < size_.height; ++row) flush(static_cast<std::uint32_t>(row));
    }
    return picture_;
  }

 private:
  [[nodiscard]] std::uint32_t rowOf(std::uint32_t y) const {
    return static_cast<std::uint32_t>(std::uint64_t{y} * size_.height / height_);
  }

  void flush(std::uint32_t row) {
    std::uint32_t* sums = &sums_[(inOrder_ ? 0 : static_cast<std::size_t>(row) * size_.width) * 4];
    guint8* out = picture_->get_pixels() + static_cast<std::size_t>(row) * picture_->get_rowstride();
    const int channels = alpha_ ? 4 : 3;
    for (int x = 0; x < size_.width; ++x, out += channels) {
      std::uint32_t* cell = sums + static_cast<std::size_t>(x) * 4;
      const std::uint64_t count = std::uint64_t{columnCount_[x]} * rowCount_[row];
      const std::uint32_t opacity = cell[3];
      if (count > 0 && opacity > 0) {
        for (int c = 0; c < 3; ++c) {
          out[c] = static_cast<guint8>(std::min<std::uint64_t>(255, (std::uint64_t{cell[c]} * 255 + opacity / 2) / opacity));
        }
        if (alpha_) out[3] = static_cast<guint8>((opacity + count / 2) / count);
      }
      std::fill(cell, cell + 4, 0u);
    }
  }

  std::uint32_t left_;
  std::uint32_t top_;
  std::uint32_t width_;
  std::uint32_t height_;
  ScaledSize size_;
  bool alpha_;
  bool inOrder_;
  std::uint32_t current_ = 0;
  Glib::RefPtr<Gdk::Pixbuf> picture_;
  std::vector<std::uint32_t> columnOf_;
  std::vector<std::uint32_t> columnCount_;
  std::vector<std::uint32_t> rowCount_;
  std::vector<std::uint32_t> sums_;
};

// ---- PNG

// What the reader found out, kept outside the frame that a libpng error jumps out of.
struct PngRead {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string_view bytes;
  std::size_t at = 0;  // how far into `bytes` the reader has read
  std::array<char, 128> error{};
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool alpha = false;
  bool interlaced = false;
  int boxWidth = 0;
  int boxHeight = 0;
  PictureFit fit = PictureFit::cover;
  std::size_t regionStart = 0;
  std::unique_ptr<BoxScaler> scaler;
  std::vector<std::uint8_t> row;
  std::vector<std::uint8_t> pass;
  // The row being read (its pass: -1 for a picture that is not interlaced), whether it is the last the
  // picture has, and whether that one's data has all been inflated.
  int atPass = -1;
  std::uint32_t atRow = 0;
  bool lastRowAsked = false;
  bool rowsComplete = false;
};

// Once the last row's data is in, libpng would inflate the rest of the stream to check that it ends,
// without a bound (a 1 × 1 picture with 1 GiB of zeros after its row took 2.6 s a decode): the reader is
// given nothing more, the picture is whole.
void readPngBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
  if (read->rowsComplete) png_error(png, "nothing is read past the last row");
  if (length > read->bytes.size() - read->at) png_error(png, "the picture ends early");
  std::memcpy(out, read->bytes.data() + read->at, length);
  read->at += length;
}

// Called on each row once its data is inflated, before libpng goes on to the end of the stream.
void pngRowMade(png_structp png, png_row_infop, png_bytep) {
  auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
  if (read->lastRowAsked) read->rowsComplete = true;
}

void pngWarning(png_structp, png_const_charp) {}

[[noreturn]] void pngError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::array<char, 128>*>(png_get_error_ptr(png));
  std::snprintf(text->data(), text->size(), "%s", message);
  png_longjmp(png, 1);
}

png_voidp pngAllocate(png_structp, png_alloc_size_t size) {
  noteBuffer(size);
  return std::malloc(size);
}

void pngFree(png_structp, png_voidp pointer) { std::free(pointer); }

// Row `read.atRow` of pass `read.atPass` (of the picture when not interlaced), as libpng left it in
// `read.row` or `read.pass`, into the scaler.
void takePngRow(PngRead& read) {
  if (read.atPass < 0) {
    read.scaler->addRow(read.atRow, read.row.data() + read.regionStart);
    return;
  }
  // Without libpng's interlace handling each pass comes as a small picture of its own; its pixels are
  // put where they belong in a row of the whole width that is otherwise transparent (and so does not
  // count towards the mean). Only the pixels of the pass are added to the sums.
  const int p = read.atPass;
  const std::uint32_t r = read.atRow;
  const std::uint32_t cols = PNG_PASS_COLS(read.width, p);
  std::vector<std::uint8_t>& pass = read.pass;
  if (read.scaler->copies()) {
    for (std::uint32_t c = 0; c < cols; ++c) {
      read.scaler->copy(PNG_COL_FROM_PASS_COL(c, p), PNG_ROW_FROM_PASS_ROW(r, p), &pass[std::size_t{c} * 4]);
    }
    return;
  }
  std::vector<std::uint8_t>& spread = read.row;
  std::fill(spread.begin(), spread.end(), 0);
  for (std::uint32_t c = 0; c < cols; ++c) {
    const std::uint32_t x = PNG_COL_FROM_PASS_COL(c, p);
    std::memcpy(&spread[std::size_t{x} * 4], &pass[std::size_t{c} * 4], 4);
  }
  read.scaler->addRow(PNG_ROW_FROM_PASS_ROW(r, p), spread.data() + read.regionStart);
}

// libpng reports errors by a long jump back to here: nothing in this frame needs destroying, all the
// state lives in `read`.
bool readPng(PngRead& read) {
  png_structp png = read.png;
  png_infop info = read.info;
  if (setjmp(png_jmpbuf(png))) {
    // Stopped on the way past the last row: that row is in its buffer already.
    if (!read.rowsComplete) return false;
    takePngRow(read);
    return true;
  }
  // The text, colour profile and palette-suggestion chunks are not shown; skipped, none of them can
  // make the reader inflate a large block.
  static const png_byte skipped[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT\0eXIf\0";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped, 6);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_read_fn(png, &read, readPngBytes);
  png_read_info(png, info);
  read.width = png_get_image_width(png, info);
  read.height = png_get_image_height(png, info);
  const int colour = png_get_color_type(png, info);
  read.alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  read.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  // Every kind of PNG to 8-bit RGBA rows.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_read_user_transform_fn(png, pngRowMade);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t{read.width} * 4) png_error(png, "unexpected row layout");
  const DecodePlan plan = planDecode(read.width, read.height, read.boxWidth, read.boxHeight, read.fit, read.interlaced);
  read.scaler = std::make_unique<BoxScaler>(plan.region, plan.size, read.alpha, !read.interlaced);
  read.row = buffer<std::uint8_t>(std::size_t{read.width} * 4);
  read.regionStart = std::size_t{plan.region.x} * 4;
  if (!read.interlaced) {
    // The rows below the region are not read at all.
    for (std::uint32_t y = 0; y < read.height && !read.scaler->below(y); ++y) {
      read.atRow = y;
      read.lastRowAsked = y + 1 == read.height;
      png_read_row(png, read.row.data(), nullptr);
      takePngRow(read);
    }
    return true;
  }
  read.pass = buffer<std::uint8_t>(std::size_t{read.width} * 4);
  // The passes that have pixels; libpng skips the others.
  int lastPass = -1;
  for (int p = 0; p < 7; ++p) {
    if (PNG_PASS_ROWS(read.height, p) != 0 && PNG_PASS_COLS(read.width, p) != 0) lastPass = p;
  }
  for (int p = 0; p <= lastPass; ++p) {
    const std::uint32_t rows = PNG_PASS_ROWS(read.height, p);
    if (rows == 0 || PNG_PASS_COLS(read.width, p) == 0) continue;
    for (std::uint32_t r = 0; r < rows; ++r) {
      read.atPass = p;
      read.atRow = r;
      read.lastRowAsked = p == lastPass && r + 1 == rows;
      png_read_row(png, read.pass.data(), nullptr);
      takePngRow(read);
    }
  }
  return true;
}

}  // namespace

ScaledSize scaledSize(std::uint32_t width, std::uint32_t height, int boxWidth, int boxHeight,
                      std::uint64_t maxPixels) {
  double scale = 1.0;
  if (boxWidth > 0 && boxHeight > 0) {
    scale = std::min(1.0, std::max(static_cast<double>(boxWidth) / width, static_cast<double>(boxHeight) / height));
  }
  const double pixels = static_cast<double>(width) * height * scale * scale;
  if (pixels > static_cast<double>(maxPixels)) scale *= std::sqrt(static_cast<double>(maxPixels) / pixels);
  auto side = [scale](std::uint32_t length) {
    const auto scaled = static_cast<std::uint32_t>(std::floor(length * scale + 0.5));
    // One decoded pixel stands for at most 4096 of the picture's along each side (so its sums fit).
    return static_cast<int>(std::clamp<std::uint32_t>(scaled, (length + 4095) / 4096, length));
  };
  ScaledSize size{side(width), side(height)};
  size.width = std::max(1, size.width);
  size.height = std::max(1, size.height);
  return size;
}

DecodePlan planDecode(std::uint32_t width, std::uint32_t height, int boxWidth, int boxHeight, PictureFit fit,
                      bool interlaced) {
  DecodePlan plan{{0, 0, width, height}, {}};
  const bool boxed = boxWidth > 0 && boxHeight > 0 && fit == PictureFit::cover;
  if (boxed) {
    // Covering the box, the picture shows boxWidth / scale of its columns and boxHeight / scale of its
    // rows, in the middle; the rest is cut off when drawn, so it is not decoded.
    const double scale =
        std::min(1.0, std::max(static_cast<double>(boxWidth) / width, static_cast<double>(boxHeight) / height));
    const auto shown = [scale](int box, std::uint32_t length) {
      return static_cast<std::uint32_t>(std::clamp<double>(std::ceil(box / scale - 1e-9), 1, length));
    };
    plan.region.width = shown(boxWidth, width);
    plan.region.height = shown(boxHeight, height);
    plan.region.x = (width - plan.region.width) / 2;
    plan.region.y = (height - plan.region.height) / 2;
  }
  const auto sized = [&](std::uint64_t maxPixels) {
    ScaledSize size = scaledSize(plan.region.width, plan.region.height, boxWidth, boxHeight, maxPixels);
    // No side longer than the box's (nor than any surface may be), but for the 4096 pixels one decoded
    // pixel may stand for at most.
    const auto most = [&](std::uint32_t length, int box) {
      const int floor = static_cast<int>((length + 4095) / 4096);
      return std::max(floor, boxed ? std::min(box, static_cast<int>(kMaxDecodedSide)) : static_cast<int>(kMaxDecodedSide));
    };
    const int mostWidth = most(plan.region.width, boxWidth);
    const int mostHeight = most(plan.region.height, boxHeight);
    if (size.width > mostWidth || size.height > mostHeight) {
      // Scaled down as a whole, so the aspect stays.
      const double factor = std::min(static_cast<double>(mostWidth) / size.width, static_cast<double>(mostHeight) / size.height);
      size.width = std::clamp(static_cast<int>(std::floor(size.width * factor + 0.5)), 1, mostWidth);
      size.height = std::clamp(static_cast<int>(std::floor(size.height * factor + 0.5)), 1, mostHeight);
      size.width = std::max(size.width, static_cast<int>((plan.region.width + 4095) / 4096));
      size.height = std::max(size.height, static_cast<int>((plan.region.height + 4095) / 4096));
    }
    return size;
  };
  plan.size = sized(kMaxDecodedPixels);
  // Scaled down, an interlaced picture needs a sum for each decoded pixel; at its natural size none.
  const bool natural = static_cast<std::uint32_t>(plan.size.width) == plan.region.width &&
                       static_cast<std::uint32_t>(plan.size.height) == plan.region.height;
  if (interlaced && !natural) plan.size = sized(kMaxInterlacedDecodedPixels);
  return plan;
}

std::size_t largestBufferOfLastDecode() { return largestBuffer; }
std::uint64_t pixelsReadOfLastDecode() { return pixelsRead; }
std::size_t bytesReadOfLastDecode() { return bytesRead; }

Glib::RefPtr<Gdk::Pixbuf> decodePng(std::string_view bytes, int boxWidth, int boxHeight, PictureFit fit) {
  largestBuffer = 0;
  PngRead read;
  read.bytes = bytes;
  read.boxWidth = boxWidth;
  read.boxHeight = boxHeight;
  read.fit = fit;
  read.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &read.error, pngError, pngWarning, nullptr,
                                      pngAllocate, pngFree);
  if (read.png == nullptr) throw ImageLoadError("no PNG reader");
  read.info = png_create_info_struct(read.png);
  // Ancillary chunks libpng does inflate are kept small.
  png_set_chunk_malloc_max(read.png, 1u << 20);
  bool ok = false;
  try {
    ok = read.info != nullptr && readPng(read);
  } catch (const std::bad_alloc&) {
    std::snprintf(read.error.data(), read.error.size(), "no memory for the picture");
  } catch (const ImageLoadError& e) {
    std::snprintf(read.error.data(), read.error.size(), "%s", e.what());
  }
  png_destroy_read_struct(&read.png, &read.info, nullptr);
  bytesRead = read.at;
  if (!ok) throw ImageLoadError(std::string("cannot read the PNG: ") + read.error.data());
  return read.scaler->finish();
}

// ---- GIF

namespace {

// The data sub-blocks of a frame, read as one run of bits, lowest first.
class GifBits {
 public:
  GifBits(std::string_view bytes, std::size_t at) : bytes_(bytes), at_(at) {}

  // The next `count` bits, or none at the end of the data.
  std::optional<std::uint32_t> take(int count) {
    while (held_ < count) {
      if (left_ == 0) {
        if (ended_ || at_ >= bytes_.size()) return std::nullopt;
        left_ = static_cast<unsigned char>(bytes_[at_++]);
        if (left_ == 0) {
          ended_ = true;
          return std::nullopt;
        }
      }
      if (at_ >= bytes_.size()) return std::nullopt;
      bits_ |= std::uint32_t{static_cast<unsigned char>(bytes_[at_++])} << held_;
      held_ += 8;
      --left_;
    }
    const std::uint32_t value = bits_ & ((1u << count) - 1);
    bits_ >>= count;
    held_ -= count;
    return value;
  }

  // How far into the bytes the codes have been read.
  [[nodiscard]] std::size_t at() const { return at_; }

 private:
  std::string_view bytes_;
  std::size_t at_;
  std::uint32_t bits_ = 0;
  int held_ = 0;
  std::size_t left_ = 0;
  bool ended_ = false;
};

std::uint32_t gifByte(std::string_view b, std::size_t i) {
  if (i >= b.size()) throw ImageLoadError("the GIF ends early");
  return static_cast<unsigned char>(b[i]);
}
std::uint32_t gif16(std::string_view b, std::size_t i) { return gifByte(b, i) | gifByte(b, i + 1) << 8; }

std::size_t pastSubBlocks(std::string_view b, std::size_t i) {
  for (std::uint32_t size; (size = gifByte(b, i)) != 0;) i += 1 + size;
  return i + 1;
}

// The row of the frame that the `index`th row of its data fills: interlaced frames come in four passes
// (every eighth row from 0, every eighth from 4, every fourth from 2, every second from 1).
std::uint32_t interlacedRow(std::uint32_t index, std::uint32_t height) {
  const std::uint32_t pass1 = (height + 7) / 8;
  const std::uint32_t pass2 = (height + 3) / 8;
  const std::uint32_t pass3 = (height + 1) / 4;
  if (index < pass1) return index * 8;
  index -= pass1;
  if (index < pass2) return 4 + index * 8;
  index -= pass2;
  if (index < pass3) return 2 + index * 4;
  index -= pass3;
  return 1 + index * 2;
}

}  // namespace

Glib::RefPtr<Gdk::Pixbuf> decodeGif(std::string_view b, int boxWidth, int boxHeight, PictureFit fit) {
  largestBuffer = 0;
  bytesRead = 0;
  const std::uint32_t width = gif16(b, 6);
  const std::uint32_t height = gif16(b, 8);
  if (width == 0 || height == 0) throw ImageLoadError("a GIF without pixels");
  std::array<std::array<std::uint8_t, 3>, 256> colours{};
  std::size_t colourCount = 0;
  const auto readColours = [&](std::size_t at, std::uint32_t flags) {
    colourCount = std::size_t{2} << (flags & 7);
    for (std::size_t i = 0; i < colourCount; ++i) {
      for (std::size_t c = 0; c < 3; ++c) colours[i][c] = static_cast<std::uint8_t>(gifByte(b, at + i * 3 + c));
    }
    return at + colourCount * 3;
  };
  std::size_t i = 13;
  if (gifByte(b, 10) & 0x80) i = readColours(i, gifByte(b, 10));
  int transparent = -1;
  // Up to the first frame: its control extension says which index is transparent.
  for (;;) {
    const std::uint32_t block = gifByte(b, i);
    if (block == 0x2C) break;
    if (block == 0x21) {
      if (gifByte(b, i + 1) == 0xF9 && gifByte(b, i + 2) >= 4) {
        transparent = (gifByte(b, i + 3) & 1) ? static_cast<int>(gifByte(b, i + 6)) : -1;
      }
      i = pastSubBlocks(b, i + 2);
    } else if (block == 0x00) {
      ++i;
    } else {
      throw ImageLoadError("a GIF without a frame");
    }
  }
  const std::uint32_t left = gif16(b, i + 1);
  const std::uint32_t top = gif16(b, i + 3);
  const std::uint32_t frameWidth = gif16(b, i + 5);
  const std::uint32_t frameHeight = gif16(b, i + 7);
  const std::uint32_t flags = gifByte(b, i + 9);
  i += 10;
  if (flags & 0x80) i = readColours(i, flags);
  const std::uint32_t minimum = gifByte(b, i++);
  if (minimum < 1 || minimum > 8) throw ImageLoadError("a GIF frame of an unknown code size");

  // The whole logical screen is the picture; the first frame is drawn on a transparent one. Of the
  // screen only the region the box shows is decoded, and of the frame only what lies on that region.
  const bool interlaced = (flags & 0x40) != 0;
  const DecodePlan plan = planDecode(width, height, boxWidth, boxHeight, fit, interlaced);
  const Region& region = plan.region;
  BoxScaler scaler(region, plan.size, true, !interlaced);
  std::vector<std::uint8_t> row = buffer<std::uint8_t>(std::size_t{region.width} * 4);
  // The frame's columns on the region, as offsets into the frame.
  const std::uint64_t frameRight = std::uint64_t{left} + frameWidth;
  const std::uint64_t regionRight = std::uint64_t{region.x} + region.width;
  const std::uint32_t firstShown = left < region.x ? region.x - left : 0;
  const std::uint32_t endShown =
      static_cast<std::uint32_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(std::min(frameRight, regionRight)) - left));
  const bool onRegion = endShown > firstShown;
  const std::size_t spanStart = onRegion ? std::size_t{left + firstShown - region.x} * 4 : 0;
  const std::size_t spanEnd = onRegion ? spanStart + std::size_t{endShown - firstShown} * 4 : 0;
  // The frame's data rows that land on the region: decoding stops after the last of them.
  const auto rowOfData = [&](std::uint32_t index) { return top + (interlaced ? interlacedRow(index, frameHeight) : index); };
  std::uint32_t rowsNeeded = 0;
  if (!interlaced) {
    const std::uint64_t regionBottom = std::uint64_t{region.y} + region.height;
    rowsNeeded = regionBottom > top ? static_cast<std::uint32_t>(std::min<std::uint64_t>(frameHeight, regionBottom - top)) : 0;
  } else {
    for (std::uint32_t index = 0; index < frameHeight; ++index) {
      if (scaler.holds(rowOfData(index))) rowsNeeded = index + 1;
    }
  }
  std::uint32_t x = 0;
  std::uint32_t rowIndex = 0;
  const auto put = [&](std::uint32_t index) {
    if (rowIndex >= frameHeight) return;
    if (x >= firstShown && x < endShown) {
      std::uint8_t* pixel = &row[std::size_t{left + x - region.x} * 4];
      if (static_cast<int>(index) != transparent) {
        if (index < colourCount) std::memcpy(pixel, colours[index].data(), 3);
        pixel[3] = 255;
      }
    }
    if (++x < frameWidth) return;
    scaler.addRow(rowOfData(rowIndex), row.data());
    std::fill(row.begin() + static_cast<std::ptrdiff_t>(spanStart), row.begin() + static_cast<std::ptrdiff_t>(spanEnd), 0);
    x = 0;
    ++rowIndex;
  };

  // LZW: codes of growing width name strings of colour indices; each new code is a known string plus
  // the first index of the next.
  const std::uint32_t clear = 1u << minimum;
  const std::uint32_t end = clear + 1;
  std::array<std::uint16_t, 4096> prefix{};
  std::array<std::uint8_t, 4096> suffix{};
  std::array<std::uint8_t, 4097> stack{};
  for (std::uint32_t c = 0; c < clear; ++c) suffix[c] = static_cast<std::uint8_t>(c);
  int codeWidth = static_cast<int>(minimum) + 1;
  std::uint32_t next = clear + 2;
  constexpr std::uint32_t kNone = 0xFFFF;  // no code read since the last clear
  std::uint32_t previous = kNone;
  std::uint8_t first = 0;
  GifBits bits(b, i);
  const std::uint64_t pixels = std::uint64_t{frameWidth} * rowsNeeded;
  std::uint64_t written = 0;
  while (written < pixels) {
    const std::optional<std::uint32_t> read = bits.take(codeWidth);
    if (!read || *read == end) break;  // a frame short of pixels shows the rest transparent
    std::uint32_t code = *read;
    if (code == clear) {
      codeWidth = static_cast<int>(minimum) + 1;
      next = clear + 2;
      previous = kNone;
      continue;
    }
    if (previous == kNone) {
      if (code >= clear) throw ImageLoadError("the GIF's data is damaged");
      first = static_cast<std::uint8_t>(code);
      put(code);
      ++written;
      previous = code;
      continue;
    }
    if (code > next || (code == next && next >= 4096)) throw ImageLoadError("the GIF's data is damaged");
    std::size_t depth = 0;
    const std::uint32_t incoming = code;
    if (code == next) {
      stack[depth++] = first;
      code = previous;
    }
    while (code > end) {
      stack[depth++] = suffix[code];
      code = prefix[code];
    }
    if (code >= clear) throw ImageLoadError("the GIF's data is damaged");
    first = static_cast<std::uint8_t>(code);
    stack[depth++] = first;
    while (depth > 0 && written < pixels) {
      put(stack[--depth]);
      ++written;
    }
    if (next < 4096) {
      prefix[next] = static_cast<std::uint16_t>(previous);
      suffix[next] = first;
      ++next;
      if (next == (1u << codeWidth) && codeWidth < 12) ++codeWidth;
    }
    previous = incoming;
  }
  pixelsRead = written;
  bytesRead = bits.at();
  // A last row the data left part-way is shown as far as it goes.
  if (x > 0 && rowIndex < frameHeight) scaler.addRow(rowOfData(rowIndex), row.data());
  return scaler.finish();
}

// ---- JPEG

namespace {

struct JpegRead {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  std::array<char, JMSG_LENGTH_MAX> error{};
  std::string_view bytes;
  int boxWidth = 0;
  int boxHeight = 0;
  PictureFit fit = PictureFit::cover;
  std::unique_ptr<BoxScaler> scaler;
  std::vector<std::uint8_t> row;
};

JpegRead& jpegReadOf(j_common_ptr info) { return *static_cast<JpegRead*>(info->client_data); }

[[noreturn]] void jpegError(j_common_ptr info) {
  JpegRead& read = jpegReadOf(info);
  if (read.error[0] == '\0') info->err->format_message(info, read.error.data());
  std::longjmp(read.jump, 1);
}

// Warnings (data that ends early, a scan out of order) are not shown; what they leave is refused or shown.
void jpegMessage(j_common_ptr) {}

// Called as the decoder absorbs the scans of a picture in more than one: each scan is a pass over every
// block of its components, so their number is what bounds the time.
void jpegProgress(j_common_ptr info) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > static_cast<int>(kMaxJpegScans)) {
    std::snprintf(jpegReadOf(info).error.data(), JMSG_LENGTH_MAX, "more than %u scans", kMaxJpegScans);
    jpegError(info);
  }
}

// libjpeg reports errors by a long jump back to here: nothing in this frame needs destroying, all the
// state lives in `read`.
bool readJpeg(JpegRead& read) {
  jpeg_decompress_struct& info = read.info;
  if (setjmp(read.jump)) return false;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(read.bytes.data()), read.bytes.size());
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  const std::uint32_t width = info.image_width;
  const std::uint32_t height = info.image_height;
  if (width == 0 || height == 0) return false;
  const DecodePlan plan = planDecode(width, height, read.boxWidth, read.boxHeight, read.fit);
  // The decoder scales by n/8 for free: the least n that still gives the region at least the size wanted.
  unsigned eighths = 8;
  for (unsigned n = 1; n < 8; ++n) {
    if (std::uint64_t{plan.region.width} * n >= std::uint64_t{static_cast<std::uint32_t>(plan.size.width)} * 8 &&
        std::uint64_t{plan.region.height} * n >= std::uint64_t{static_cast<std::uint32_t>(plan.size.height)} * 8) {
      eighths = n;
      break;
    }
  }
  info.scale_num = eighths;
  info.scale_denom = 8;
  // A picture in more than one scan is read whole here, its coefficients kept in buffers that may not
  // grow past kMaxJpegBufferBytes (the decoder has nowhere else to put them, so it stops).
  jpeg_start_decompress(&info);
  const std::uint32_t outWidth = info.output_width;
  const std::uint32_t outHeight = info.output_height;
  const auto scaled = [](std::uint64_t v, std::uint32_t to, std::uint32_t from) {
    return static_cast<std::uint32_t>(v * to / from);
  };
  Region region;
  region.x = scaled(plan.region.x, outWidth, width);
  region.y = scaled(plan.region.y, outHeight, height);
  region.width = std::clamp<std::uint32_t>(scaled(plan.region.width, outWidth, width), 1, outWidth - region.x);
  region.height = std::clamp<std::uint32_t>(scaled(plan.region.height, outHeight, height), 1, outHeight - region.y);
  const ScaledSize size{std::min(plan.size.width, static_cast<int>(region.width)),
                        std::min(plan.size.height, static_cast<int>(region.height))};
  read.scaler = std::make_unique<BoxScaler>(region, size, false, true);
  // Only the region's columns are made (from the block column it starts in) and its rows.
  JDIMENSION firstColumn = region.x;
  JDIMENSION columns = region.width;
  if (columns < outWidth) jpeg_crop_scanline(&info, &firstColumn, &columns);
  read.row = buffer<std::uint8_t>(std::size_t{info.output_width} * 4);
  if (region.y > 0) jpeg_skip_scanlines(&info, region.y);
  const std::size_t regionStart = std::size_t{region.x - firstColumn} * 4;
  for (std::uint32_t y = region.y; y < region.y + region.height; ++y) {
    JSAMPROW rows = read.row.data();
    if (jpeg_read_scanlines(&info, &rows, 1) != 1) return false;
    if (cmyk) {
      // Stored inverted, as Photoshop writes it (what GdkPixbuf's loader assumes too).
      for (std::size_t i = 0; i < read.row.size(); i += 4) {
        std::uint8_t* p = &read.row[i];
        const std::uint32_t k = p[3];
        p[0] = static_cast<std::uint8_t>(p[0] * k / 255);
        p[1] = static_cast<std::uint8_t>(p[1] * k / 255);
        p[2] = static_cast<std::uint8_t>(p[2] * k / 255);
        p[3] = 255;
      }
    }
    read.scaler->addRow(y, read.row.data() + regionStart);
  }
  return true;
}

}  // namespace

Glib::RefPtr<Gdk::Pixbuf> decodeJpeg(std::string_view bytes, int boxWidth, int boxHeight, PictureFit fit) {
  largestBuffer = 0;
  JpegRead read;
  read.bytes = bytes;
  read.boxWidth = boxWidth;
  read.boxHeight = boxHeight;
  read.fit = fit;
  read.info.err = jpeg_std_error(&read.errors);
  read.errors.error_exit = jpegError;
  read.errors.output_message = jpegMessage;
  read.info.client_data = &read;
  read.progress.progress_monitor = jpegProgress;
  bool ok = false;
  try {
    jpeg_create_decompress(&read.info);
    read.info.mem->max_memory_to_use = static_cast<long>(kMaxJpegBufferBytes);
    read.info.progress = &read.progress;
    ok = readJpeg(read);
  } catch (const std::bad_alloc&) {
    std::snprintf(read.error.data(), read.error.size(), "no memory for the picture");
  } catch (const ImageLoadError& e) {
    std::snprintf(read.error.data(), read.error.size(), "%s", e.what());
  }
  bytesRead = read.info.src != nullptr ? bytes.size() - read.info.src->bytes_in_buffer : 0;
  jpeg_destroy_decompress(&read.info);
  if (!ok) throw ImageLoadError(std::string("cannot read the JPEG: ") + read.error.data());
  return read.scaler->finish();
}

// ---- Animated WebP

bool losslessWebp(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK) return false;
  if (!features.has_animation) return features.format == 2;
  const WebPData whole{data, bytes.size()};
  std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demux(WebPDemux(&whole), WebPDemuxDelete);
  WebPIterator frame{};
  if (!demux || !WebPDemuxGetFrame(demux.get(), 1, &frame)) return false;
  const bool lossless = WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features) == VP8_STATUS_OK &&
                        features.format == 2;
  WebPDemuxReleaseIterator(&frame);
  return lossless;
}

Glib::RefPtr<Gdk::Pixbuf> decodeAnimatedWebp(std::string_view bytes, int boxWidth, int boxHeight) {
  largestBuffer = 0;
  const WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demux(WebPDemux(&data), WebPDemuxDelete);
  if (!demux) throw ImageLoadError("cannot read the WebP");
  const std::uint32_t width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
  const std::uint32_t height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
  WebPIterator frame{};
  if (width == 0 || height == 0 || !WebPDemuxGetFrame(demux.get(), 1, &frame)) throw ImageLoadError("a WebP without a frame");
  std::unique_ptr<WebPIterator, void (*)(WebPIterator*)> release(&frame, WebPDemuxReleaseIterator);
  ScaledSize size = scaledSize(width, height, boxWidth, boxHeight, kMaxDecodedPixels);
  if (const int longest = std::max(size.width, size.height); longest > static_cast<int>(kMaxDecodedSide)) {
    // The caller cuts what the box shows; no side is ever longer than a surface may be.
    const double factor = static_cast<double>(kMaxDecodedSide) / longest;
    size = {std::max(1, static_cast<int>(size.width * factor)), std::max(1, static_cast<int>(size.height * factor))};
  }
  noteBuffer(static_cast<std::size_t>(size.width) * size.height * 4);
  Glib::RefPtr<Gdk::Pixbuf> picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, size.width, size.height);
  if (!picture) throw ImageLoadError("no memory for the picture");
  picture->fill(0);
  // The frame's place and size on the scaled canvas.
  const auto scaled = [](std::uint32_t v, int to, std::uint32_t from) {
    return static_cast<int>(std::uint64_t{v} * static_cast<std::uint64_t>(to) / from);
  };
  const int left = scaled(static_cast<std::uint32_t>(frame.x_offset), size.width, width);
  const int top = scaled(static_cast<std::uint32_t>(frame.y_offset), size.height, height);
  const int frameWidth = std::min(size.width - left, std::max(1, scaled(static_cast<std::uint32_t>(frame.width), size.width, width)));
  const int frameHeight = std::min(size.height - top, std::max(1, scaled(static_cast<std::uint32_t>(frame.height), size.height, height)));
  if (frameWidth <= 0 || frameHeight <= 0) return picture;
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) throw ImageLoadError("no WebP decoder");
  config.options.use_scaling = 1;
  config.options.scaled_width = frameWidth;
  config.options.scaled_height = frameHeight;
  // Decoded straight into the frame's place in the picture.
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = picture->get_pixels() + static_cast<std::size_t>(top) * picture->get_rowstride() +
                              static_cast<std::size_t>(left) * 4;
  config.output.u.RGBA.stride = picture->get_rowstride();
  config.output.u.RGBA.size = static_cast<std::size_t>(picture->get_rowstride()) * (frameHeight - 1) +
                              static_cast<std::size_t>(frameWidth) * 4;
  const VP8StatusCode status = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) throw ImageLoadError("cannot decode the WebP's first frame");
  return picture;
}

}  // namespace ulo::detail
