#pragma once

namespace vimbrel::gl {

// The accumulation buffer that a framebuffer object cannot have, on a float texture: Load, Accumulate and Return
// act like glAccum's GL_LOAD, GL_ACCUM and GL_RETURN on the colour of the framebuffer being drawn (the whole of
// it, whatever the viewport). All calls with the context current; GL state is left as found.
class AccumulationBuffer {
public:
    AccumulationBuffer() = default;
    // The texture and framebuffer must go with their context: call Release first.
    ~AccumulationBuffer() = default;
    AccumulationBuffer(const AccumulationBuffer &) = delete;
    AccumulationBuffer &operator=(const AccumulationBuffer &) = delete;

    // Sets every value to 0, sized like the drawn framebuffer (width x height pixels).
    void Clear(int width, int height);
    // Buffer := value x drawn colour.
    void Load(float value, unsigned drawFramebuffer);
    // Buffer += value x drawn colour.
    void Accumulate(float value, unsigned drawFramebuffer);
    // Drawn colour := value x buffer (clamped to the drawn framebuffer's range).
    void Return(float value, unsigned drawFramebuffer);
    void Release();
    // A float framebuffer could be made.
    bool Valid() const { return m_framebuffer != 0; }

private:
    void ensure(int width, int height);
    void transfer(float value, unsigned drawFramebuffer, bool add);
    void drawQuad(unsigned texture, float value);
    void drawInto(unsigned target, unsigned texture, float value, bool add);

    unsigned m_framebuffer = 0;
    unsigned m_texture = 0; // float colour of the buffer
    unsigned m_copy = 0; // the drawn colour, copied
    int m_width = 0;
    int m_height = 0;
};

} // namespace vimbrel::gl
