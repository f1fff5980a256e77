/*
 * Encodes interleaved float samples into an in-memory OGG Vorbis file. Samples go through the
 * Vorbis analysis state in chunks, come back as blocks, become packets in the bitrate manager, and
 * are gathered by the Ogg stream into pages appended to the returned string. The three header
 * packets must go in before the audio, and the end must be signalled so the encoder gives up its
 * last blocks.
 */
#include "tests/audio/TestSounds.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

namespace samerti::test {

std::string makeOgg(const std::vector<float>& interleaved, int channels, int rate) {
    vorbis_info info;
    vorbis_info_init(&info);
    EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.4f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::string out;
    ogg_page page;
    auto writePage = [&out](const ogg_page& p) {
        out.append(reinterpret_cast<const char*>(p.header), size_t(p.header_len));
        out.append(reinterpret_cast<const char*>(p.body), size_t(p.body_len));
    };
    // The headers are flushed rather than paged out, so that audio starts on a fresh page as the
    // Vorbis mapping requires.
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    while (ogg_stream_flush(&stream, &page)) writePage(page);

    const size_t frames = interleaved.size() / size_t(channels);
    const size_t chunk = 1024;
    for (size_t at = 0;; at += chunk) {
        // The inner min keeps the unsigned subtraction from wrapping once at passes the end. 2500
        // frames give 1024, 1024, 452 and then 0, which ends the loop.
        const size_t n = std::min(chunk, frames - std::min(at, frames));
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = interleaved[(at + i) * size_t(channels) + size_t(c)];
        }
        vorbis_analysis_wrote(&dsp, int(n));  // 0 marks the end of the stream
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) writePage(page);
            }
        }
        if (n == 0) break;
    }
    while (ogg_stream_flush(&stream, &page)) writePage(page);

    // Cleared in reverse order of setup: the block refers to the dsp state, which refers to info,
    // so info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace samerti::test
