#version 440
// Flowing brand strands. The 51 inputs arrive packed in thirteen vec4s:
//   0,1 size   2 time   3 strand count   4 colour count
//   5..23 shape parameters 1..19   24..50 nine RGB colour slots
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 u0; vec4 u1; vec4 u2; vec4 u3; vec4 u4; vec4 u5; vec4 u6;
    vec4 u7; vec4 u8; vec4 u9; vec4 u10; vec4 u11; vec4 u12;
};

float inputAt(int i)
{
    vec4 v;
    int slot = i / 4;
    if (slot == 0) v = u0; else if (slot == 1) v = u1; else if (slot == 2) v = u2;
    else if (slot == 3) v = u3; else if (slot == 4) v = u4; else if (slot == 5) v = u5;
    else if (slot == 6) v = u6; else if (slot == 7) v = u7; else if (slot == 8) v = u8;
    else if (slot == 9) v = u9; else if (slot == 10) v = u10; else if (slot == 11) v = u11;
    else v = u12;
    int lane = i - slot * 4;
    return lane == 0 ? v.x : lane == 1 ? v.y : lane == 2 ? v.z : v.w;
}

float shape(int n) { return inputAt(4 + n); } // shape parameter n (1..19)

vec3 colourSlot(int k) { return vec3(inputAt(24 + k * 3), inputAt(25 + k * 3), inputAt(26 + k * 3)); }

void main()
{
    vec2 size = vec2(inputAt(0), inputAt(1));
    float t = inputAt(2);
    int strands = int(clamp(inputAt(3), 1.0, 9.0));
    float aspect = size.x / max(size.y, 1.0);
    vec2 p = qt_TexCoord0 * 2.0 - 1.0;
    p.x *= aspect;

    float speed = shape(1);      // how fast the strands travel
    float waviness = shape(2);   // vertical swing of each strand
    float frequency = shape(3);  // waves across the width
    float glow = shape(4);       // halo width
    float core = shape(5);       // brightness of the core line
    float spread = shape(6);     // vertical distance between strands
    float tilt = shape(7);
    float grain = shape(8);
    float intensity = shape(9);
    float falloff = shape(10);

    vec3 colour = vec3(0.0);
    float alpha = 0.0;
    for (int i = 0; i < 9; ++i) {
        if (i >= strands)
            break;
        float fi = float(i);
        float offset = (fi - float(strands - 1) * 0.5) * spread * 0.12;
        float phase = t * speed * (0.6 + 0.17 * fi) + fi * 1.7;
        float y = offset + tilt * 0.1 * p.x
                + waviness * 0.18 * sin(p.x * frequency + phase)
                + waviness * 0.07 * sin(p.x * frequency * 2.3 - phase * 1.3);
        float d = abs(p.y - y);
        float halo = exp(-d * d * 40.0 / max(glow * glow, 0.01)) * intensity * 0.5;
        float line = exp(-d * 90.0 / max(falloff, 0.01)) * core * 0.4;
        float s = clamp(halo + line, 0.0, 1.0);
        colour += colourSlot(i % 9) * s;
        alpha = max(alpha, s);
    }
    float noise = fract(sin(dot(qt_TexCoord0 * size, vec2(12.9898, 78.233))) * 43758.5453);
    colour += (noise - 0.5) * 0.02 * grain;
    alpha = clamp(alpha, 0.0, 1.0);
    fragColor = vec4(clamp(colour, 0.0, 1.0) * alpha, alpha) * qt_Opacity;
}
