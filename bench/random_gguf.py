#!/usr/bin/env python3
"""Writes a random-weight GGUF model of the runtime bench's shapes, for the peers' llama-bench.

The shapes are those of bench/RandomModel.h (the full model a qwen3, the lite one a qwen2, tied
embeddings); every matrix is Q4_0 (4-bit codes in blocks of 32 with one f16 scale: 4.5 bits a weight,
as the runtime's 4-bit groups of 64 with bf16 scales and biases), the norms and biases f32. The
vocabulary is placeholders after the 256 byte tokens, which is all a bench needs of it. Other 4-bit
types are made from this file with the peer's `llama-quantize --allow-requantize --pure`.

  random_gguf.py {full,lite} OUT.gguf
"""

import os
import struct
import sys

SHAPES = {
    # type, hidden, layers, heads, kv heads, head dim, intermediate, vocab
    "full": ("qwen3", 2560, 36, 32, 8, 128, 9728, 151936),
    "lite": ("qwen2", 1536, 28, 12, 2, 128, 8960, 151936),
}
F32, Q4_0 = 0, 2
ALIGN = 32
U32, I32, F32_VALUE, STRING, ARRAY = 4, 5, 6, 8, 9


def text(s):
    data = s.encode("utf-8")
    return struct.pack("<Q", len(data)) + data


def value(kind, v):
    if kind == U32:
        return struct.pack("<I", v)
    if kind == I32:
        return struct.pack("<i", v)
    if kind == F32_VALUE:
        return struct.pack("<f", v)
    if kind == STRING:
        return text(v)
    raise ValueError(kind)


def entry(key, kind, v):
    return text(key) + struct.pack("<I", kind) + value(kind, v)


def array(key, kind, items):
    body = b"".join(value(kind, item) for item in items)
    return text(key) + struct.pack("<II", ARRAY, kind) + struct.pack("<Q", len(items)) + body


def byte_tokens():
    """The byte-level tokenizer's 256 byte characters, in byte order."""
    shown = list(range(ord("!"), ord("~") + 1)) + list(range(ord("¡"), ord("¬") + 1)) + \
        list(range(ord("®"), ord("ÿ") + 1))
    chars, extra = {}, 0
    for b in range(256):
        if b in shown:
            chars[b] = chr(b)
        else:
            chars[b] = chr(256 + extra)
            extra += 1
    return [chars[b] for b in range(256)]


def q4_0(rows, cols):
    """Random Q4_0 data of a rows x cols matrix: blocks of an f16 scale and 16 bytes of codes."""
    blocks = rows * cols // 32
    out = bytearray(18 * blocks)
    scale = struct.pack("<e", 2.0 / (15.0 * cols ** 0.5))
    out[0::18] = scale[0:1] * blocks
    out[1::18] = scale[1:2] * blocks
    for j in range(16):
        out[2 + j::18] = os.urandom(blocks)
    return bytes(out)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in SHAPES:
        raise SystemExit(__doc__)
    arch, hidden, layers, heads, kv_heads, head_dim, inter, vocab = SHAPES[sys.argv[1]]
    q, kv = heads * head_dim, kv_heads * head_dim
    tensors = [("token_embd.weight", Q4_0, (hidden, vocab))]
    for i in range(layers):
        p = f"blk.{i}."
        tensors += [(p + "attn_norm.weight", F32, (hidden,)),
                    (p + "attn_q.weight", Q4_0, (hidden, q)),
                    (p + "attn_k.weight", Q4_0, (hidden, kv)),
                    (p + "attn_v.weight", Q4_0, (hidden, kv)),
                    (p + "attn_output.weight", Q4_0, (q, hidden))]
        if arch == "qwen2":
            tensors += [(p + "attn_q.bias", F32, (q,)), (p + "attn_k.bias", F32, (kv,)),
                        (p + "attn_v.bias", F32, (kv,))]
        else:
            tensors += [(p + "attn_q_norm.weight", F32, (head_dim,)),
                        (p + "attn_k_norm.weight", F32, (head_dim,))]
        tensors += [(p + "ffn_norm.weight", F32, (hidden,)),
                    (p + "ffn_gate.weight", Q4_0, (hidden, inter)),
                    (p + "ffn_up.weight", Q4_0, (hidden, inter)),
                    (p + "ffn_down.weight", Q4_0, (inter, hidden))]
    tensors.append(("output_norm.weight", F32, (hidden,)))

    tokens = byte_tokens() + [f"<t{i}>" for i in range(256, vocab)]
    kvs = [entry("general.architecture", STRING, arch),
           entry("general.name", STRING, f"random {sys.argv[1]}"),
           entry("general.file_type", U32, 2),
           entry(f"{arch}.context_length", U32, 32768),
           entry(f"{arch}.embedding_length", U32, hidden),
           entry(f"{arch}.block_count", U32, layers),
           entry(f"{arch}.feed_forward_length", U32, inter),
           entry(f"{arch}.attention.head_count", U32, heads),
           entry(f"{arch}.attention.head_count_kv", U32, kv_heads),
           entry(f"{arch}.attention.key_length", U32, head_dim),
           entry(f"{arch}.attention.value_length", U32, head_dim),
           entry(f"{arch}.rope.freq_base", F32_VALUE, 1000000.0),
           entry(f"{arch}.attention.layer_norm_rms_epsilon", F32_VALUE, 1e-6),
           entry("tokenizer.ggml.model", STRING, "gpt2"),
           entry("tokenizer.ggml.pre", STRING, "qwen2"),
           array("tokenizer.ggml.tokens", STRING, tokens),
           array("tokenizer.ggml.token_type", I32, [1] * vocab),
           array("tokenizer.ggml.merges", STRING, ["Ġ Ġ"]),
           entry("tokenizer.ggml.bos_token_id", U32, vocab - 1),
           entry("tokenizer.ggml.eos_token_id", U32, vocab - 2)]

    def size(kind, dims):
        count = 1
        for d in dims:
            count *= d
        return count * 4 if kind == F32 else count // 32 * 18

    infos, offset = [], 0
    for name, kind, dims in tensors:
        infos.append(text(name) + struct.pack("<I", len(dims)) + b"".join(struct.pack("<Q", d) for d in dims) +
                     struct.pack("<IQ", kind, offset))
        offset += (size(kind, dims) + ALIGN - 1) // ALIGN * ALIGN
    with open(sys.argv[2], "wb") as out:
        out.write(b"GGUF" + struct.pack("<IQQ", 3, len(tensors), len(kvs)))
        for item in kvs + infos:
            out.write(item)
        out.write(b"\0" * (-out.tell() % ALIGN))
        for name, kind, dims in tensors:
            if kind == F32:
                # Norm weights 1, biases 0.01.
                data = struct.pack("<f", 0.01 if name.endswith(".bias") else 1.0) * (size(kind, dims) // 4)
            else:
                data = q4_0(dims[1], dims[0])
            out.write(data)
            out.write(b"\0" * (-len(data) % ALIGN))


if __name__ == "__main__":
    main()
