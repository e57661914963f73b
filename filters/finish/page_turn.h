// PageTurn: the transform that mirrors, reverses or turns a sheet side, for a page of the
// given size. Knows the RenderTransform text of each case and where a box of the page lands.
// A plain value; the size must be positive and finite (see ReadPageLength).
#pragma once

#include <optional>
#include <string_view>

#include "page_box.h"
#include "text_buffer.h"

namespace kx {

class PageTurn {
 public:
  // transverse and transformIndex as in FinisherSettings; width and height are the page's.
  PageTurn(int transverse, int transformIndex, float width, float height);

  // Nothing to transform: no canvas is needed.
  bool IsIdentity() const;
  // Appends the RenderTransform value (without quotes): "m11,m12,m21,m22,dx,dy" with the
  // factors as integers and each offset "0" or the page length with two decimals.
  void AppendRenderTransform(TextBuffer& out) const;
  // The box the content inside box covers once turned.
  PageBox Turn(const PageBox& box) const;
  // The size of the sheet side the turned page makes.
  float Width() const { return exchanged_ ? height_ : width_; }
  float Height() const { return exchanged_ ? width_ : height_; }

 private:
  // Offsets name one of the page's lengths, or none.
  enum Offset { kZero, kPageWidth, kPageHeight };
  struct Matrix {
    int m11, m12, m21, m22;
    Offset dx, dy;
  };
  float Length(Offset offset) const;
  void AppendOffset(TextBuffer& out, Offset offset) const;

  Matrix matrix_;
  bool exchanged_;
  float width_;
  float height_;
};

}  // namespace kx
