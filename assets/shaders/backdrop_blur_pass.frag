#version 440
// One direction of a separable Gaussian blur. Neighbouring taps are paired and read with
// one bilinear fetch between them, so the cost is about half a tap per texel of reach.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // One texel along the blur direction, in texture coordinates.
    vec2 texelStep;
    // Standard deviation in texels; the kernel reaches three of them (at most 63 texels).
    float sigma;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    vec4 centre = texture(source, qt_TexCoord0);
    if (sigma <= 0.0) {
        fragColor = centre * qt_Opacity;
        return;
    }
    int reach = int(ceil(3.0 * sigma));
    float falloff = 1.0 / (2.0 * sigma * sigma);
    vec4 sum = centre;
    float total = 1.0;
    for (int i = 1; i < 64; i += 2) {
        if (i > reach)
            break;
        float near = exp(-float(i * i) * falloff);
        float far = exp(-float((i + 1) * (i + 1)) * falloff);
        float weight = near + far;
        float offset = (float(i) * near + float(i + 1) * far) / weight;
        vec2 delta = texelStep * offset;
        sum += (texture(source, qt_TexCoord0 + delta) + texture(source, qt_TexCoord0 - delta)) * weight;
        total += 2.0 * weight;
    }
    fragColor = sum / total * qt_Opacity;
}
