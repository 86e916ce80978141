/*
 * Makes streams of zero bytes that unpack to a chosen size and wraps them for HTTP's gzip and
 * deflate codings. packZeros deflates the zeros once as a raw stream while summing both checksums,
 * and each wrapper adds its own header and trailer around that stream.
 */
#include "tests/support/PackedZeros.h"

#include <QtEndian>

#include <zlib.h>

namespace {

// The raw deflate stream of `unpacked` zeros, with their CRC-32 and Adler-32.
struct Packed
{
    QByteArray raw;
    quint32 crc = 0;
    quint32 adler = 0;
};

Packed packZeros(qint64 unpacked)
{
    Packed packed;
    z_stream stream{};
    // Negative window bits give a raw stream with no wrapper, so the same bytes serve both gzip
    // and zlib framing.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out(64 * 1024, Qt::Uninitialized);
    uLong crc = crc32(0, nullptr, 0);
    uLong adler = adler32(0, nullptr, 0);
    qint64 done = 0;
    do {
        // Zeros go in a MiB at a time: 2.5 MiB are fed as 1, 1 and 0.5 MiB, with Z_FINISH on the
        // third. With unpacked 0 one empty pass still finishes the stream.
        const uInt size = uInt(qMin<qint64>(zeros.size(), unpacked - done));
        auto *in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        crc = crc32(crc, in, size);
        adler = adler32(adler, in, size);
        done += size;
        stream.next_in = in;
        stream.avail_in = size;
        const int flush = done >= unpacked ? Z_FINISH : Z_NO_FLUSH;
        // Output is drained while deflate fills the whole buffer, since a full buffer can mean
        // more output is pending.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            packed.raw.append(out.constData(), out.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    } while (done < unpacked);
    deflateEnd(&stream);
    packed.crc = quint32(crc);
    packed.adler = quint32(adler);
    return packed;
}

} // namespace

QByteArray PackedZeros::gzip(qint64 unpacked)
{
    const Packed packed = packZeros(unpacked);
    char tail[8];
    // The gzip trailer is the CRC-32 and then the length, both little-endian.
    qToLittleEndian<quint32>(packed.crc, tail);
    qToLittleEndian<quint32>(quint32(unpacked), tail + 4); // the length modulo 2^32, as gzip has it
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10) + packed.raw + QByteArray(tail, 8);
}

QByteArray PackedZeros::deflate(qint64 unpacked)
{
    const Packed packed = packZeros(unpacked);
    char tail[4];
    // The zlib trailer is the Adler-32 of the unpacked bytes, big-endian.
    qToBigEndian<quint32>(packed.adler, tail);
    return QByteArray("\x78\xda", 2) + packed.raw + QByteArray(tail, 4);
}
