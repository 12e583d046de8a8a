#version 440
// Draws the blurred backdrop inside a rounded rectangle: the part of the blurred texture
// that lies under the box, over the colour beneath the backdrop (so the blur replaces
// what is behind rather than adding to it), with an anti-aliased rounded edge.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // Where the box lies in the blurred texture, in texture coordinates.
    vec2 uvOrigin;
    vec2 uvSize;
    // The box in pixels and its corner radius.
    vec2 boxSize;
    float cornerRadius;
    // Premultiplied colour beneath the backdrop.
    vec4 baseColor;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    vec4 blurred = texture(source, uvOrigin + qt_TexCoord0 * uvSize);
    vec4 colour = blurred + baseColor * (1.0 - blurred.a);
    vec2 halfBox = boxSize * 0.5;
    float radius = min(cornerRadius, min(halfBox.x, halfBox.y));
    vec2 q = abs(qt_TexCoord0 * boxSize - halfBox) - (halfBox - vec2(radius));
    float distance = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float coverage = clamp(0.5 - distance, 0.0, 1.0);
    fragColor = colour * coverage * qt_Opacity;
}
