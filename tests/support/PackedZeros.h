#pragma once

#include <QByteArray>
#include <QtGlobal>

// Zero bytes packed as HTTP's two content codings, for servers whose small replies unpack to
// far more than any cap: a few KiB on the wire per MiB unpacked. Packed a MiB at a time, so even
// a GiB of zeros is never held unpacked.
namespace PackedZeros {

// `unpacked` zeros as one gzip member (Content-Encoding: gzip).
QByteArray gzip(qint64 unpacked);
// `unpacked` zeros in the zlib format, which HTTP calls "deflate".
QByteArray deflate(qint64 unpacked);

} // namespace PackedZeros
