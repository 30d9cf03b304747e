#pragma once
// Pictures made for tests, written row by row where the format allows so that a large one costs the test
// little: PNGs of any colour type, depth and interlacing through libpng, GIFs (with a small encoder of our
// own) whose data is either plain indices or the long runs that make a 22 KB GIF of 7,000 × 7,000 pixels,
// baseline and progressive JPEGs through libjpeg, and still and animated WebPs through libwebp. A PNG
// whose compressed data goes on past its rows is put together here from the rows libpng wrote.

#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE first.
#include <jpeglib.h>
#include <malloc.h>
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace ulo::test {

// A pixel of a test picture: red, green, blue, opacity (or, for a GIF, the colour index in [0]).
using PixelAt = std::function<std::array<std::uint8_t, 4>(std::uint32_t x, std::uint32_t y)>;

struct PngSpec {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int colourType = PNG_COLOR_TYPE_RGBA;
  int depth = 8;
  bool interlaced = false;
  bool transparentIndexZero = false;  // palette pictures: a tRNS chunk making index 0 clear
  PixelAt pixel;                      // none: every pixel 0
};

inline std::string png(const PngSpec& spec) {
  std::string out;
  png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(write);
  png_set_write_fn(
      write, &out,
      [](png_structp p, png_bytep data, png_size_t size) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), size);
      },
      [](png_structp) {});
  png_set_IHDR(write, info, spec.width, spec.height, spec.depth, spec.colourType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette(256);
  for (int i = 0; i < 256; ++i) {
    palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)};
  }
  if (spec.colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(write, info, palette.data(), 1 << spec.depth);
  png_byte clear = 0;
  if (spec.transparentIndexZero) png_set_tRNS(write, info, &clear, 1, nullptr);
  png_write_info(write, info);
  const int channels = spec.colourType == PNG_COLOR_TYPE_RGBA ? 4
                       : spec.colourType == PNG_COLOR_TYPE_RGB ? 3
                       : spec.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                       : 1;
  std::vector<png_byte> row((static_cast<std::size_t>(spec.width) * channels * spec.depth + 7) / 8 + 8);
  const int passes = png_set_interlace_handling(write);
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint32_t y = 0; y < spec.height; ++y) {
      std::fill(row.begin(), row.end(), 0);
      if (spec.pixel) {
        for (std::uint32_t x = 0; x < spec.width; ++x) {
          const auto p = spec.pixel(x, y);
          for (int c = 0; c < channels; ++c) {
            // Samples of under 8 bits are the top bits of the value; 16 bits repeat it.
            const std::uint32_t value = channels == 2 && c == 1 ? p[3] : channels == 1 ? p[0] : p[c];
            if (spec.depth == 16) {
              row[(x * channels + c) * 2] = static_cast<png_byte>(value);
              row[(x * channels + c) * 2 + 1] = static_cast<png_byte>(value);
            } else if (spec.depth == 8) {
              row[x * channels + c] = static_cast<png_byte>(value);
            } else {
              const std::uint32_t sample = spec.colourType == PNG_COLOR_TYPE_PALETTE ? value & ((1u << spec.depth) - 1)
                                                                                     : value >> (8 - spec.depth);
              const std::size_t bit = static_cast<std::size_t>(x) * spec.depth;
              row[bit / 8] |= static_cast<png_byte>(sample << (8 - spec.depth - bit % 8));
            }
          }
        }
      }
      png_write_row(write, row.data());
    }
  }
  png_write_end(write, nullptr);
  png_destroy_write_struct(&write, &info);
  return out;
}

namespace detail {

inline std::string big32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

inline std::string pngChunk(const std::string& type, const std::string& data) {
  const std::string typed = type + data;
  const auto crc = static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
  return big32(static_cast<std::uint32_t>(data.size())) + typed + big32(crc);
}

// `bytes` as raw deflate blocks ending in a full flush: byte-aligned, not final, and referring to
// nothing before them, so that such pieces may follow one another in one stream.
inline std::string deflatedPiece(const std::string& bytes) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, bytes.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FULL_FLUSH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

}  // namespace detail

// The PNG of `spec` whose one zlib stream goes on after the rows with `trailingMiB` MiB of zeros (about
// 1 KB on the wire each) before it ends, as it should, with the check sum of all it holds. The rows and
// the rest come in one IDAT chunk, or (`separateChunks`) the rest in a second one.
inline std::string pngWithDataPastItsRows(const PngSpec& spec, std::uint64_t trailingMiB, bool separateChunks = false) {
  const std::string whole = png(spec);
  // The chunks before the data, the data, and what follows it.
  std::string head = whole.substr(0, 8);
  std::string compressed;
  std::size_t at = 8;
  while (at + 12 <= whole.size()) {
    const std::size_t length = (std::size_t{static_cast<unsigned char>(whole[at])} << 24) |
                               (std::size_t{static_cast<unsigned char>(whole[at + 1])} << 16) |
                               (std::size_t{static_cast<unsigned char>(whole[at + 2])} << 8) |
                               static_cast<unsigned char>(whole[at + 3]);
    const std::string type = whole.substr(at + 4, 4);
    if (type == "IDAT") {
      compressed += whole.substr(at + 8, length);
    } else if (type != "IEND") {
      head += whole.substr(at, length + 12);
    }
    at += length + 12;
  }
  // The rows as libpng filtered them.
  std::string rows;
  z_stream z{};
  inflateInit(&z);
  z.next_in = reinterpret_cast<Bytef*>(compressed.data());
  z.avail_in = static_cast<uInt>(compressed.size());
  std::array<char, 65536> piece{};
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(piece.data());
    z.avail_out = piece.size();
    status = inflate(&z, Z_NO_FLUSH);
    rows.append(piece.data(), piece.size() - z.avail_out);
  }
  inflateEnd(&z);
  const std::string megabyte(1u << 20, '\0');
  const std::string zeros = detail::deflatedPiece(megabyte);
  auto adler = static_cast<std::uint32_t>(::adler32(1, reinterpret_cast<const Bytef*>(rows.data()), static_cast<uInt>(rows.size())));
  const auto adlerOfZeros =
      static_cast<std::uint32_t>(::adler32(1, reinterpret_cast<const Bytef*>(megabyte.data()), static_cast<uInt>(megabyte.size())));
  const std::string first = std::string("\x78\x01", 2) + detail::deflatedPiece(rows);
  std::string rest;
  rest.reserve(zeros.size() * trailingMiB + 9);
  for (std::uint64_t i = 0; i < trailingMiB; ++i) {
    rest += zeros;
    adler = static_cast<std::uint32_t>(::adler32_combine(adler, adlerOfZeros, static_cast<z_off_t>(megabyte.size())));
  }
  // The last block: stored and empty.
  rest += std::string("\x01\x00\x00\xFF\xFF", 5) + detail::big32(adler);
  const std::string data = separateChunks ? detail::pngChunk("IDAT", first) + detail::pngChunk("IDAT", rest)
                                          : detail::pngChunk("IDAT", first + rest);
  return head + data + detail::pngChunk("IEND", "");
}

struct GifFrame {
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool interlaced = false;
  // Runs: the whole frame is index 0, written as the longest runs the code table holds (a bomb's data);
  // else each pixel's index is written as it is.
  bool runs = false;
  PixelAt pixel;
};

namespace detail {

class GifCodes {
 public:
  explicit GifCodes(std::string& out) : out_(out) {}
  // Writes `code` at the width the reader expects now, then moves the reader's table on as it would.
  void put(std::uint32_t code) {
    bits_ |= static_cast<std::uint64_t>(code) << held_;
    held_ += width_;
    while (held_ >= 8) {
      block_ += static_cast<char>(bits_ & 0xFF);
      bits_ >>= 8;
      held_ -= 8;
      if (block_.size() == 255) flushBlock();
    }
    if (code == 256) {
      width_ = 9;
      next_ = 258;
      fresh_ = true;
      return;
    }
    if (!fresh_ && next_ < 4096) {
      ++next_;
      if (next_ == (1u << width_) && width_ < 12) ++width_;
    }
    fresh_ = false;
  }
  void finish() {
    put(257);
    if (held_ > 0) block_ += static_cast<char>(bits_ & 0xFF);
    flushBlock();
    out_ += '\0';
  }

 private:
  void flushBlock() {
    if (block_.empty()) return;
    out_ += static_cast<char>(block_.size());
    out_ += block_;
    block_.clear();
  }
  std::string& out_;
  std::string block_;
  std::uint64_t bits_ = 0;
  int held_ = 0;
  int width_ = 9;
  std::uint32_t next_ = 258;
  bool fresh_ = true;
};

inline std::string little16(std::uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }

}  // namespace detail

// A GIF of `width` × `height` with 256 colours (index i is (i, 255 - i, 7i)) and `frames`;
// `transparent` (when not negative) is the clear index of every frame.
inline std::string gif(std::uint32_t width, std::uint32_t height, const std::vector<GifFrame>& frames, int transparent = -1) {
  std::string out = "GIF89a" + detail::little16(width) + detail::little16(height) + "\xF7" + std::string(2, '\0');
  for (int i = 0; i < 256; ++i) {
    out += static_cast<char>(i);
    out += static_cast<char>(255 - i);
    out += static_cast<char>(i * 7);
  }
  for (const GifFrame& frame : frames) {
    if (transparent >= 0) {
      out += std::string("\x21\xF9\x04\x01\x00\x00", 6) + static_cast<char>(transparent) + '\0';
    }
    out += '\x2C' + detail::little16(frame.left) + detail::little16(frame.top) + detail::little16(frame.width) +
           detail::little16(frame.height) + static_cast<char>(frame.interlaced ? 0x40 : 0) + '\x08';
    detail::GifCodes codes(out);
    codes.put(256);
    const std::uint64_t pixels = std::uint64_t{frame.width} * frame.height;
    if (frame.runs) {
      // Code 0 is one pixel; the code added after writing a run of n is the run of n + 1 (258 + n - 1).
      std::uint64_t left = pixels;
      std::uint32_t longest = 1;  // the longest run the table holds
      while (left > 0) {
        const std::uint32_t run = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, longest));
        codes.put(run == 1 ? 0 : 256 + run);
        left -= run;
        if (run == longest && 257 + longest <= 4095) ++longest;
      }
    } else {
      std::uint32_t written = 0;
      for (std::uint32_t i = 0; i < frame.height; ++i) {
        // Interlaced frames are written in their four passes.
        std::uint32_t y = i;
        if (frame.interlaced) {
          const std::uint32_t h = frame.height;
          const std::uint32_t p1 = (h + 7) / 8, p2 = (h + 3) / 8, p3 = (h + 1) / 4;
          y = i < p1 ? i * 8 : i < p1 + p2 ? 4 + (i - p1) * 8 : i < p1 + p2 + p3 ? 2 + (i - p1 - p2) * 4 : 1 + (i - p1 - p2 - p3) * 2;
        }
        for (std::uint32_t x = 0; x < frame.width; ++x) {
          // A clear code often enough that the codes stay nine bits wide.
          if (written++ % 200 == 199) codes.put(256);
          codes.put(frame.pixel ? frame.pixel(x, y)[0] : 0);
        }
      }
    }
    codes.finish();
  }
  out += '\x3B';
  return out;
}

// A 250-byte SVG whose one large blur takes seconds and gigabytes to draw: what a decoder must refuse.
inline std::string blurSvg() {
  return R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1500" height="1500"><filter id="b">)svg"
         R"svg(<feGaussianBlur stdDeviation="300"/></filter><rect width="1500" height="1500" filter="url(#b)"/></svg>)svg";
}

// An opaque PNG of `width` × `height` whose red grows to the right and green downwards.
inline std::string gradientPng(std::uint32_t width, std::uint32_t height) {
  return png({.width = width, .height = height, .colourType = PNG_COLOR_TYPE_RGB, .pixel = [=](std::uint32_t x, std::uint32_t y) {
                return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x * 255 / width),
                                                   static_cast<std::uint8_t>(y * 255 / height), 160, 255};
              }});
}

// A JPEG in soft bands, written row by row: baseline or progressive, YCbCr (chroma halved both ways, or
// at full size) or CMYK, with its components in one scan or one scan each, and the first scan written
// `repeatedScans` more times before the end (each repeat makes the decoder pass over every block again).
struct JpegSpec {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool progressive = false;
  bool cmyk = false;
  bool fullChroma = false;        // every component sampled 1 × 1
  bool scanPerComponent = false;  // baseline: one scan for each component
  int repeatedScans = 0;
};

inline std::string jpeg(const JpegSpec& spec) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = spec.width;
  info.image_height = spec.height;
  info.input_components = spec.cmyk ? 4 : 3;
  info.in_color_space = spec.cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 80, TRUE);
  if (spec.fullChroma) info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
  if (spec.progressive) jpeg_simple_progression(&info);
  std::array<jpeg_scan_info, 4> scans{};
  if (spec.scanPerComponent) {
    for (int c = 0; c < info.num_components; ++c) scans[c] = {1, {c}, 0, 63, 0, 0};
    info.scan_info = scans.data();
    info.num_scans = info.num_components;
  }
  jpeg_start_compress(&info, TRUE);
  const int channels = info.input_components;
  std::vector<unsigned char> row(std::size_t{spec.width} * channels);
  for (std::uint32_t y = 0; y < spec.height; ++y) {
    for (std::uint32_t x = 0; x < spec.width; ++x) {
      row[x * channels] = static_cast<unsigned char>(x / 64);
      row[x * channels + 1] = static_cast<unsigned char>(y / 64);
      row[x * channels + 2] = 90;
      if (channels == 4) row[x * channels + 3] = 200;
    }
    JSAMPROW rows = row.data();
    jpeg_write_scanlines(&info, &rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  if (spec.repeatedScans > 0) {
    // The first scan runs from its start marker to the next marker that is not a coded FF or a restart.
    const std::size_t start = bytes.find("\xFF\xDA");
    std::size_t end = bytes.find('\xFF', start + 4 + ((std::size_t{static_cast<unsigned char>(bytes[start + 2])} << 8) |
                                                       static_cast<unsigned char>(bytes[start + 3])));
    while (end + 1 < bytes.size() && (bytes[end + 1] == '\0' || (static_cast<unsigned char>(bytes[end + 1]) >= 0xD0 &&
                                                                   static_cast<unsigned char>(bytes[end + 1]) <= 0xD7))) {
      end = bytes.find('\xFF', end + 2);
    }
    const std::string scan = bytes.substr(start, end - start);
    std::string repeats;
    repeats.reserve(scan.size() * static_cast<std::size_t>(spec.repeatedScans));
    for (int i = 0; i < spec.repeatedScans; ++i) repeats += scan;
    bytes.insert(bytes.size() - 2, repeats);
  }
  return bytes;
}

inline std::string jpeg(std::uint32_t width, std::uint32_t height, bool progressive) {
  return jpeg(JpegSpec{.width = width, .height = height, .progressive = progressive});
}

// A WebP of `frames` (one: a still picture) of `width` × `height`, frame n of one colour: red 200 - 40n.
inline std::string webp(int width, int height, int frames, bool lossless = false) {
  if (frames == 1) {
    // A still picture straight from the encoder (the animation encoder takes seconds over a large one).
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3, 0);
    for (std::size_t i = 0; i < pixels.size(); i += 3) pixels[i] = 200;
    std::uint8_t* out = nullptr;
    const std::size_t size = lossless ? WebPEncodeLosslessRGB(pixels.data(), width, height, width * 3, &out)
                                      : WebPEncodeRGB(pixels.data(), width, height, width * 3, 50, &out);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    WebPFree(out);
    return bytes;
  }
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = lossless ? 1 : 0;
  config.quality = lossless ? 0 : 50;  // lossless: the least effort
  config.method = 0;
  for (int f = 0; f < frames; ++f) {
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.width = width;
    picture.height = height;
    picture.use_argb = 1;
    WebPPictureAlloc(&picture);
    std::fill(picture.argb, picture.argb + static_cast<std::size_t>(width) * height,
              0xFF000000u | static_cast<std::uint32_t>(200 - 40 * f) << 16);
    WebPAnimEncoderAdd(encoder, &picture, f * 100, &config);
    WebPPictureFree(&picture);
  }
  WebPAnimEncoderAdd(encoder, nullptr, frames * 100, nullptr);
  WebPData data;
  WebPDataInit(&data);
  WebPAnimEncoderAssemble(encoder, &data);
  std::string bytes(reinterpret_cast<const char*>(data.bytes), data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return bytes;
}

// What one run of `work` costs, measured in a child process so that nothing else of the test counts:
// whether it succeeded, the most memory it held above what the child started with, and its time.
struct Cost {
  bool ok = false;
  double megabytes = 0;
  double seconds = 0;
};

inline Cost measure(const std::function<bool()>& work) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  std::fflush(nullptr);  // nothing buffered is written twice
  // The child's peak starts at what the parent holds when it forks: freed memory is given back first.
  ::malloc_trim(0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
      std::fclose(statm);
    }
    const auto start = std::chrono::steady_clock::now();
    const bool ok = work();
    const double result[3] = {ok ? 1.0 : 0.0, static_cast<double>(resident) * ::sysconf(_SC_PAGESIZE) / 1024.0,
                              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    const bool sent = ::write(pipeEnds[1], result, sizeof result) == static_cast<ssize_t>(sizeof result);
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  double result[3] = {};
  const bool read = child > 0 && ::read(pipeEnds[0], result, sizeof result) == static_cast<ssize_t>(sizeof result);
  ::close(pipeEnds[0]);
  int status = 0;
  struct rusage usage {};
  if (child <= 0 || ::wait4(child, &status, 0, &usage) != child || !read) return {};
  // ru_maxrss is in kilobytes.
  return {result[0] != 0, (static_cast<double>(usage.ru_maxrss) - result[1]) / 1024.0, result[2]};
}

}  // namespace ulo::test
