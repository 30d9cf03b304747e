#pragma once
// A timeline page is decoded for its tweet records alone: members that no record reads (marked
// page_skip in the descriptions) are passed over while a PageDecode lives on the decoding thread, as if
// absent. A page holds thousands of them (cards, picture crops, edit state), each allocated and freed.

namespace tarvix::codec {

inline thread_local bool pageDecodeActive = false;
[[nodiscard]] inline bool decodingPage() { return pageDecodeActive; }
class PageDecode {
 public:
  PageDecode() : was_(pageDecodeActive) { pageDecodeActive = true; }
  ~PageDecode() { pageDecodeActive = was_; }
  PageDecode(const PageDecode&) = delete;
  PageDecode& operator=(const PageDecode&) = delete;

 private:
  bool was_;
};

}  // namespace tarvix::codec
